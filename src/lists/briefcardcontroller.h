#pragma once

#include "model/morningbrief.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The morning brief at the head of the Today list: fetched afresh each time the card comes on
/// screen, hidden on any failure (which never signs out). A fetch cannot be cancelled, so each
/// load takes a number and only the newest one may write: a slow earlier reply, or its failure,
/// never replaces what a later load brought.
class BriefCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool shown READ shown NOTIFY briefChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY briefChanged)
    Q_PROPERTY(int meetings READ meetings NOTIFY briefChanged)
    Q_PROPERTY(int focus READ focus NOTIFY briefChanged)
    Q_PROPERTY(int late READ late NOTIFY briefChanged)
    /// Waiting e-mails and Slack messages together.
    Q_PROPERTY(int inbox READ inbox NOTIFY briefChanged)

public:
    explicit BriefCardController(QObject* parent = nullptr);

    bool shown() const { return m_brief.has_value(); }
    QString headline() const { return m_brief ? m_brief->headline : QString(); }
    int meetings() const { return m_brief ? int(m_brief->meetings.size()) : 0; }
    int focus() const { return m_brief ? int(m_brief->focus.size()) : 0; }
    int late() const { return m_brief ? int(m_brief->late.size()) : 0; }
    int inbox() const { return m_brief ? int(m_brief->inbox.emails + m_brief->inbox.slack) : 0; }

    /// Starts a fetch; the brief shown stays until its answer (or failure) arrives.
    Q_INVOKABLE void load();
    /// Shows a brief given as JSON text as if the server had sent it (previews); false, and
    /// nothing shown, when it does not decode.
    Q_INVOKABLE bool present(const QString& json);
    /// Takes the answer of load number `generation`, unless a later load started since.
    void take(quint64 generation, std::optional<MorningBrief> brief);

Q_SIGNALS:
    void briefChanged();
    /// A load finished (whether or not it was the newest); for tests.
    void loadFinished();

private:
    std::optional<MorningBrief> m_brief;
    quint64 m_generation = 0;
};
