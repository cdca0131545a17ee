#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tarnex {

// Answers queued in front of the modal file and folder dialogs: while one is queued, the next
// dialog takes it instead of showing itself. Tests use this; the program never queues any.
class DialogAnswers {
public:
    // Files the next file dialog "confirms"; nothing queued as std::nullopt means "cancelled".
    static void queueFiles(std::optional<QStringList> files);
    static void queueFolder(std::optional<QString> folder);

    // Taken by the dialogs: whether an answer was queued, and then the answer.
    static bool takeFiles(std::optional<QStringList>& files);
    static bool takeFolder(std::optional<QString>& folder);
};

}  // namespace tarnex
