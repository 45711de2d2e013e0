#pragma once

#include "model/area.h"
#include "model/jsoncodec.h"
#include "model/jsonvalue.h"
#include "model/recordsupport.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace AppGroup {

/// A capture waiting in the outbox of the shared container for the next sync to send it. Other
/// programs of the group write the same JSON form into the same folder.
class PendingCapture
{
    Q_GADGET
    Q_PROPERTY(QVariant text READ qmlText)
    Q_PROPERTY(QVariant url READ qmlUrl)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QVariant when READ qmlWhen)
    Q_PROPERTY(QVariant area READ qmlArea)
    Q_PROPERTY(QVariant id READ qmlId)
    Q_PROPERTY(QVariant userId READ qmlUserId)

public:
    /// The captured sentence.
    std::optional<QString> text;
    /// A captured link, kept as text.
    std::optional<QString> url;
    /// Where the capture comes from ("shortcut").
    QString source;
    /// Handed to the server unchanged.
    std::optional<QString> when;
    std::optional<Area> area;
    /// The id of the task the capture makes, sent with it so that sending it again (after a lost
    /// answer) makes no second task. Files written before captures had one get one when read.
    std::optional<QString> id;
    /// The user the capture was made for; only that user's sync sends it. None: made while nobody
    /// was signed in, and given to the next user who signs in.
    std::optional<QString> userId;

    static PendingCapture fromJson(const Json& json);
    Json toJson() const;

    /// The body the capture endpoint receives: "source" always, "text" when not empty, "url",
    /// "when", "area" and "id" when present; every value a string.
    JSONObject captureBody() const;

    friend bool operator==(const PendingCapture&, const PendingCapture&) = default;

private:
    QVariant qmlText() const { return RecordSupport::toVariant(text); }
    QVariant qmlUrl() const { return RecordSupport::toVariant(url); }
    QVariant qmlWhen() const { return RecordSupport::toVariant(when); }
    QVariant qmlArea() const { return RecordSupport::toVariant(area); }
    QVariant qmlId() const { return RecordSupport::toVariant(id); }
    QVariant qmlUserId() const { return RecordSupport::toVariant(userId); }
};

size_t qHash(const PendingCapture& capture, size_t seed = 0);

} // namespace AppGroup
