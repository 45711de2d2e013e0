#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// Reading time, summary and video mark of a link saved for later.
class Reading
{
    Q_GADGET
    Q_PROPERTY(qint64 minutes MEMBER minutes)
    Q_PROPERTY(QVariant tldr READ qmlTldr)
    Q_PROPERTY(QVariant video READ qmlVideo)

public:
    /// Estimated reading or watching time.
    qint64 minutes = 0;
    std::optional<QString> tldr;
    /// Present when the link is a video.
    std::optional<QString> video;

    static Reading fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Reading&, const Reading&) = default;

private:
    QVariant qmlTldr() const { return RecordSupport::toVariant(tldr); }
    QVariant qmlVideo() const { return RecordSupport::toVariant(video); }
};

size_t qHash(const Reading& reading, size_t seed = 0);
