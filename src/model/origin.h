#pragma once

#include "jsoncodec.h"
#include "recordsupport.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

/// The starred e-mail or Slack message a task was made from.
class Origin
{
    Q_GADGET
    Q_PROPERTY(Provider provider MEMBER provider)
    Q_PROPERTY(QString account MEMBER account)
    Q_PROPERTY(QString externalId MEMBER externalId)
    Q_PROPERTY(QVariant threadId READ qmlThreadId)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString from MEMBER from)
    Q_PROPERTY(QVariant subject READ qmlSubject)
    Q_PROPERTY(QString date MEMBER date)

public:
    /// Where the item lives; also the provider of a connected account.
    enum class Provider
    {
        Gmail,
        Slack
    };
    Q_ENUM(Provider)

    Provider provider = Provider::Gmail;
    /// The connected account the item was found in.
    QString account;
    /// The item's id at the provider.
    QString externalId;
    std::optional<QString> threadId;
    QString url;
    /// The sender, as shown.
    QString from;
    std::optional<QString> subject;
    /// When the item was sent, ISO-8601.
    QString date;

    static Origin fromJson(const Json& json);
    Json toJson() const;

    friend bool operator==(const Origin&, const Origin&) = default;

private:
    QVariant qmlThreadId() const { return RecordSupport::toVariant(threadId); }
    QVariant qmlSubject() const { return RecordSupport::toVariant(subject); }
};

template <> struct JsonEnumNames<Origin::Provider>
{
    static constexpr std::pair<Origin::Provider, std::string_view> values[] = {
        {Origin::Provider::Gmail, "gmail"},
        {Origin::Provider::Slack, "slack"},
    };
};

size_t qHash(const Origin& origin, size_t seed = 0);
size_t qHash(Origin::Provider provider, size_t seed = 0);
