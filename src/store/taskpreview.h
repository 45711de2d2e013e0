#pragma once

#include <QString>
#include <QStringView>
#include <optional>

/// The one line under a task row's title: a summary, a reading digest or the task's first comment,
/// with who wrote it when it comes from a comment.
struct TaskPreview
{
    /// "You", a member's name, or none.
    std::optional<QString> author;
    QString text;

    friend bool operator==(const TaskPreview&, const TaskPreview&) = default;
};

/// The first non-empty line of `text`, trimmed of spaces and tabs, without one leading "• ".
/// None when that leaves nothing; later lines are never looked at.
std::optional<QString> firstLine(QStringView text);
