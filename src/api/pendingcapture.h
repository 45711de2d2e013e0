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
    /// The id the task is to have, chosen by the writer: a capture posted again after an answer
    /// that never came finds the task its first post made instead of making a second one.
    std::optional<QString> id;

    static PendingCapture fromJson(const Json& json);
    Json toJson() const;

    /// The body the capture endpoint receives: "source" always, "text" when not empty, "url",
    /// "when" and "area" when present, "id" when not empty; every value a string.
    JSONObject captureBody() const;

    friend bool operator==(const PendingCapture&, const PendingCapture&) = default;

private:
    QVariant qmlText() const { return RecordSupport::toVariant(text); }
    QVariant qmlUrl() const { return RecordSupport::toVariant(url); }
    QVariant qmlWhen() const { return RecordSupport::toVariant(when); }
    QVariant qmlArea() const { return RecordSupport::toVariant(area); }
    QVariant qmlId() const { return RecordSupport::toVariant(id); }
};

size_t qHash(const PendingCapture& capture, size_t seed = 0);

} // namespace AppGroup
