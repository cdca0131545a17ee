#pragma once

#include <string>

namespace tarnex {

// Numbers of the texts in the string table (res/strings.tsv).
enum TextId : int {
    kTextAboutItem = 101,
    kTextFolderPickerTitle = 102,
    kTextColumnName = 103,
    kTextColumnFolder = 104,
    kTextColumnStatus = 105,
    kTextReady = 201,
    kTextDone = 202,
    kTextInvalidJar = 203,
    kTextConverting = 204,
    kTextFileCount = 300,
    kTextCannotOpen = 301,
    kTextAdUrl = 302,
    kTextCliUnreadableFolder = 1001,
    kTextCliEmptyPath = 1002,
};

// The text of that number, or an empty text when the table has none.
std::string LoadString(int id);

// Host of the remote banner page: the TARNEX_AD_HOST environment variable when it is set and
// not empty, otherwise the host the program was built with.
std::string AdHost();

}  // namespace tarnex
