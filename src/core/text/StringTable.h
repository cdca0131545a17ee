#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnex {

// Numbers of the texts in the catalogues (res/po/*.po, each entry's context).
enum TextId : int {
    kTextAboutItem = 101,
    kTextFolderPickerTitle = 102,
    kTextColumnName = 103,
    kTextColumnFolder = 104,
    kTextColumnStatus = 105,
    kTextAddFiles = 106,
    kTextAddFolder = 107,
    kTextDeleteJobs = 108,
    kTextStart = 109,
    kTextStop = 110,
    kTextMainTitle = 111,
    kTextJarFilter = 112,
    kTextAllFilesFilter = 113,
    kTextOpenTitle = 114,
    kTextAboutTitle = 120,
    kTextAboutName = 121,
    kTextAboutRights = 122,
    kTextOk = 123,
    kTextReady = 201,
    kTextDone = 202,
    kTextInvalidJar = 203,
    kTextConverting = 204,
    kTextFileCount = 300,
    kTextCannotOpen = 301,
    kTextAdUrl = 302,
    kTextPassProgress = 400,
    kTextPassSummary = 401,
    kTextDropBoxHelp = 402,
    kTextShowMainWindow = 403,
    kTextQuit = 404,
    kTextCliUsage = 1000,
    kTextCliUnreadableFolder = 1001,
    kTextCliEmptyPath = 1002,
    kTextCliUnknownOption = 1003,
    kTextCliNoPath = 1004,
    kTextCliVersion = 1005,
    kTextCliReason = 1006,
    kTextCliWarning = 1007,
    kTextCliTryHelp = 1010,
    kTextCliMissingArgument = 1011,
    kTextCliUnwantedArgument = 1012,
    kTextCliAmbiguousOption = 1013,
    kTextCliWriteError = 1014,
    kTextCliPathList = 1015,
    kTextCliOutputFolder = 1016,
    kTextCliBadJobs = 1017,
    kTextCliCannotSign = 1050,
    kTextCliNeedsSign = 1051,
    kTextCliSignWithCheck = 1052,
    kReasonNotZip = 3001,
    kReasonNoEntries = 3002,
    kReasonNoManifest = 3003,
    kReasonCrcMismatch = 3004,
    kReasonEncrypted = 3005,
    kReasonManifestTooLarge = 3006,
    kReasonFolderRefused = 3007,
    kReasonDescriptorReadOnly = 3008,
    kReasonCannotOpen = 3009,
    kReasonNotPlainFile = 3010,
    kReasonLineBreakInName = 3011,
    kReasonDamagedData = 3012,
    kReasonUnsupportedMethod = 3013,
    kReasonOverLimits = 3014,
    kReasonStopped = 3015,
    kReasonDescriptorWrite = 3016,
    kReasonDescriptorCreate = 3017,
    kReasonManifestWrite = 3018,
    kReasonManifestRead = 3019,
    kReasonDescriptorIsArchive = 3020,
    kReasonDescriptorTaken = 3021,
    kWarnMissing = 3101,
    kWarnNoMidlet1 = 3102,
    kWarnMidletGap = 3103,
    kWarnBadVersion = 3104,
    kWarnOwnJarAttribute = 3105,
    kWarnContinuation = 3106,
    kWarnBom = 3107,
    kWarnNotUtf8 = 3108,
    kWarnDuplicate = 3109,
    kWarnIconMissing = 3110,
    kWarnClassMissing = 3111,
    kCheckConsistent = 3201,
    kCheckMissing = 3202,
    kCheckInconsistent = 3203,
    kCheckCannotOpen = 3204,
    kFindNoDescriptor = 3205,
    kFindSize = 3206,
    kFindUrl = 3207,
    kFindAttributeMissing = 3208,
    kFindAttributeDiffers = 3209,
    kFindMidp1Differs = 3210,
    kFindMidp1Missing = 3211,
    kFindNoManifest = 3212,
    kFindDescriptorTooLarge = 3213,
    kReasonSignReadFile = 3300,
    kReasonSignNoKey = 3301,
    kReasonSignNeedsPassphrase = 3302,
    kReasonSignWrongPassphrase = 3303,
    kReasonSignNotRsa = 3304,
    kReasonSignNoCertificate = 3305,
    kReasonSignNotCertificates = 3306,
    kReasonSignKeyMismatch = 3307,
    kReasonSignBrokenChain = 3308,
    kReasonSignArchiveRead = 3309,
    kReasonSignFailed = 3310,
    kReasonSignManifestHasSignature = 3311,
    kFindSigner = 3320,
    kFindSignatureMismatch = 3321,
    kFindNotBase64 = 3322,
    kFindNotCertificate = 3323,
    kFindChainBroken = 3324,
    kFindSignerExpired = 3325,
    kFindSignerNotYetValid = 3326,
    kTextAppUsage = 2000,
    kTextAppUnknownOption = 2001,
    kTextAppTooManyPaths = 2002,
    kTextAppVersion = 2003,
    kTextAppNothingToShow = 2004,
};

// The languages the catalogues hold.
enum class Language { English, SimplifiedChinese };

// The language of every text the process loads from now on. Until it is set: Simplified
// Chinese, the window program's language.
void SetLanguage(Language language);
Language CurrentLanguage();

// The text of that number in the process's language, or an empty text when the catalogue has
// none.
std::string LoadString(int id);
// The same, in the given language.
std::string LoadString(int id, Language language);

// The text of that number with each "%s" replaced by the next of `values`, in order.
std::string FormatString(int id, std::initializer_list<std::string_view> values);

// Host of the remote banner page: the TARNEX_AD_HOST environment variable when it is set and
// not empty, otherwise the host the program was built with.
std::string AdHost();

}  // namespace tarnex
