#pragma once

#include "model/morningbrief.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Router;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The morning brief sheet's state: the brief the server wrote, fetched when the sheet opens and
/// again with the refresh flag on demand. The brief lives as long as the sheet; a failed fetch
/// takes it away again, so the sheet shows its progress indicator until a fetch succeeds.
class BriefController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool hasBrief READ hasBrief NOTIFY briefChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY briefChanged)
    /// The notes in the server's order.
    Q_PROPERTY(QStringList notes READ notes NOTIFY briefChanged)
    /// Focus, Meetings, then Late and Waiting on when they have entries (see `BriefVariants`).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY briefChanged)
    /// The line of waiting starred e-mails and Slack messages; empty when there are none.
    Q_PROPERTY(QString inboxLine READ inboxLine NOTIFY briefChanged)
    /// A fetch started by the Refresh button is running.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit BriefController(QObject* parent = nullptr);

    const std::optional<MorningBrief>& brief() const { return m_brief; }
    void setBrief(const std::optional<MorningBrief>& brief);
    bool hasBrief() const { return m_brief.has_value(); }
    QString headline() const;
    QStringList notes() const;
    QVariantList sections() const;
    QString inboxLine() const;
    bool refreshing() const { return m_refreshing; }

    /// The router that opens tasks: `Router::shared()` unless another one is set (tests).
    Router* router() const;
    void setRouter(Router* router);

    /// The first fetch, without the refresh flag. Leaves `refreshing` alone.
    QCoro::Task<> load();
    /// The forced fetch; `refreshing` ends with it.
    QCoro::Task<> refresh();
    /// What the sheet runs when it appears.
    Q_INVOKABLE void start();
    /// The Refresh button: `refreshing` at once, then the forced fetch. While the first fetch is
    /// still out, both run and the later answer decides.
    Q_INVOKABLE void startRefresh();
    /// A row: the sheet closes, and the task opens once it has gone.
    Q_INVOKABLE void openTask(const QString& taskId);
    /// Shows a brief given as JSON text as if the server had sent it (previews); false, and nothing
    /// changed, when it does not decode.
    Q_INVOKABLE bool present(const QString& json);

Q_SIGNALS:
    void briefChanged();
    void refreshingChanged();
    /// The sheet should close.
    void dismissRequested();

private:
    QCoro::Task<> fetch(bool refresh);
    void setRefreshing(bool refreshing);

    std::optional<MorningBrief> m_brief;
    bool m_refreshing = false;
    QPointer<Router> m_router;
};
