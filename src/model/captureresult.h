#pragma once

#include "jsoncodec.h"
#include "taskitem.h"

#include <QObject>
#include <QString>

/// The server's answer to a capture: the task it made and a sentence for the user.
class CaptureResult
{
    Q_GADGET
    Q_PROPERTY(TaskItem task MEMBER task)
    Q_PROPERTY(QString message MEMBER message)

public:
    TaskItem task;
    /// Shown as a short message.
    QString message;

    static CaptureResult fromJson(const Json& json);
    /// The same form the reader takes; the stand-in server writes replies with it.
    Json toJson() const;

    friend bool operator==(const CaptureResult&, const CaptureResult&) = default;
};
