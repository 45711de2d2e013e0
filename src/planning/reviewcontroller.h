#pragma once

#include "model/periodreview.h"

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

/// The period review sheet's state: the period asked for, the review the server wrote for it, and
/// whether a fetch is running. Once a review has arrived it stays shown until another one replaces
/// it: failures change nothing on screen.
class ReviewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// "week", "month" or "semester"; "week" at first. Writing another value fetches its review.
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY periodChanged)
    /// The options of the period control, in order.
    Q_PROPERTY(QStringList periods READ periods CONSTANT)
    Q_PROPERTY(bool hasReview READ hasReview NOTIFY reviewChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY reviewChanged)
    /// The six figures (see `BriefVariants::tiles`).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY reviewChanged)
    /// Wins, notes, Slipping and Done, each when it has entries (see `BriefVariants::sections`).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY reviewChanged)
    /// "Most productive day: …"; empty when the review names none.
    Q_PROPERTY(QString busiestDayLine READ busiestDayLine NOTIFY reviewChanged)
    /// A fetch is running.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit ReviewController(QObject* parent = nullptr);

    QString period() const { return m_period; }
    /// An equal value changes nothing: the period control writes its value on every press.
    void setPeriod(const QString& period);
    static QStringList periods();
    const std::optional<PeriodReview>& review() const { return m_review; }
    void setReview(const std::optional<PeriodReview>& review);
    bool hasReview() const { return m_review.has_value(); }
    QString headline() const;
    QVariantList tiles() const;
    QVariantList sections() const;
    QString busiestDayLine() const;
    bool loading() const { return m_running > 0; }

    Router* router() const;
    void setRouter(Router* router);

    /// Fetches the review of the current period. An answer arrives only when it is still wanted:
    /// not for a period the user has left, and, for the sheet's own fetches, not after a newer one
    /// has started. A failure keeps what is shown.
    QCoro::Task<> load(bool refresh);
    /// The segment's label: "Week", "Month", else "Semester".
    Q_INVOKABLE static QString periodTitle(const QString& period);
    /// What the sheet runs when it appears.
    Q_INVOKABLE void start();
    /// The Refresh button.
    Q_INVOKABLE void startRefresh();
    /// A slipping or done row: the sheet closes, and the task opens once it has gone.
    Q_INVOKABLE void openTask(const QString& taskId);
    /// Shows a review given as JSON text as if the server had sent it (previews); false when it does
    /// not decode.
    Q_INVOKABLE bool present(const QString& json);

Q_SIGNALS:
    void periodChanged();
    void reviewChanged();
    void loadingChanged();
    void dismissRequested();

private:
    // A fetch of the sheet's own, which the next one replaces.
    void startSheetFetch();
    QCoro::Task<> fetch(bool refresh, std::optional<quint64> sheetRun);

    QString m_period = QStringLiteral("week");
    std::optional<PeriodReview> m_review;
    int m_running = 0;
    quint64 m_sheetRun = 0;
    QPointer<Router> m_router;
};
