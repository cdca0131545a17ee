#pragma once

#include <minizip/unzip.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "core/archive/JarEntryInfo.h"
#include "core/text/Reason.h"

namespace tarnex {

// Copies the uncompressed bytes of the archive's current entry to `outputFd`. The entry's stored
// bytes are read raw and inflated here, so that every way its data can disagree with what the
// directory declares fails the copy: an encrypted entry (minizip would hand back ciphertext), a
// method other than stored or deflated, a CRC-32 mismatch, and data longer or shorter than the
// declared size (minizip alone stops at the declared size and so cuts longer data short).
// A stop request is looked at between blocks. False on any failure, whose reason goes to `why`;
// the file then holds part.
bool copyEntryData(unzFile archive, const JarEntryInfo& info, int outputFd,
                   const std::atomic<bool>* stopRequested, Reason* why = nullptr);
// The same checks, with the bytes read into `data` instead.
bool readEntryData(unzFile archive, const JarEntryInfo& info, std::string& data, Reason* why);

}  // namespace tarnex
