#pragma once

#include "api/appgroup.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

/// The app-wide navigation requests: whoever wants a sheet, a task or the quick-add bar sets a
/// request here, and the view that acts on it resets it. One instance per process, on the main
/// thread, exposed to QML as the singleton `Router`.
///
/// Every property follows one write rule: an equal value is stored without a notification, so a
/// request that is already set is not seen again until its consumer has reset it.
class Router : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// The dictation sheet is requested or shown.
    Q_PROPERTY(bool showVoice READ showVoice WRITE setShowVoice NOTIFY showVoiceChanged)
    /// The quick-add bar should take the keyboard focus.
    Q_PROPERTY(bool focusNewTask READ focusNewTask WRITE setFocusNewTask NOTIFY focusNewTaskChanged)
    /// Before taking the focus, the quick-add bar should append the clipboard's text.
    Q_PROPERTY(bool pasteIntoNewTask READ pasteIntoNewTask WRITE setPasteIntoNewTask NOTIFY pasteIntoNewTaskChanged)
    /// The id of a task to open in the main window; undefined when none. Assigning undefined or
    /// null clears it.
    Q_PROPERTY(
        QVariant openTaskId READ qmlOpenTaskId WRITE setQmlOpenTaskId RESET resetOpenTaskId NOTIFY openTaskIdChanged)
    /// The morning-brief sheet is requested or shown.
    Q_PROPERTY(bool showBrief READ showBrief WRITE setShowBrief NOTIFY showBriefChanged)
    /// The id of the task whose article the reader shows; undefined when none.
    Q_PROPERTY(QVariant readerTaskId READ qmlReaderTaskId WRITE setQmlReaderTaskId RESET resetReaderTaskId NOTIFY
            readerTaskIdChanged)
    /// The period-review sheet is requested or shown.
    Q_PROPERTY(bool showReview READ showReview WRITE setShowReview NOTIFY showReviewChanged)
    /// The sheet that imports the desktop's open tasks is requested or shown (set by the settings).
    Q_PROPERTY(bool showImportReminders READ showImportReminders WRITE setShowImportReminders NOTIFY
            showImportRemindersChanged)

public:
    /// The scheme of the application's URLs.
    static constexpr QStringView scheme = u"velnor";

    /// A router of its own, for tests; the application uses `shared()`. Not default-constructible,
    /// so that QML takes the shared instance from `create()`.
    explicit Router(QObject* parent);

    /// The one router of the process, made on first use with every request clear; never replaced.
    static Router* shared();
    static Router* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool showVoice() const { return m_showVoice; }
    void setShowVoice(bool value);
    bool focusNewTask() const { return m_focusNewTask; }
    void setFocusNewTask(bool value);
    bool pasteIntoNewTask() const { return m_pasteIntoNewTask; }
    void setPasteIntoNewTask(bool value);
    const std::optional<QString>& openTaskId() const { return m_openTaskId; }
    void setOpenTaskId(const std::optional<QString>& value);
    bool showBrief() const { return m_showBrief; }
    void setShowBrief(bool value);
    const std::optional<QString>& readerTaskId() const { return m_readerTaskId; }
    void setReaderTaskId(const std::optional<QString>& value);
    bool showReview() const { return m_showReview; }
    void setShowReview(bool value);
    bool showImportReminders() const { return m_showImportReminders; }
    void setShowImportReminders(bool value);

    /// How long a screen that closes to open a task waits before asking for it, so the main window
    /// selects the task once the screen has gone.
    static constexpr std::chrono::milliseconds openTaskDelay{350};

    /// Sets `openTaskId` to `taskId` after `openTaskDelay`. The wait belongs to the router, so it
    /// ends the same way when the screen that asked has closed meanwhile.
    Q_INVOKABLE void openTaskSoon(const QString& taskId);

    /// Acts on a "velnor" URL given as its raw text: scheme and host are compared exactly as
    /// written, since a parsed QUrl lowercases both. Any other URL, or text that is no URL, is
    /// ignored.
    Q_INVOKABLE void open(const QString& url);
    /// Voice opens the dictation sheet; NewTask focuses the quick-add bar.
    void perform(AppGroup::PendingAction action);

Q_SIGNALS:
    void showVoiceChanged();
    void focusNewTaskChanged();
    void pasteIntoNewTaskChanged();
    void openTaskIdChanged();
    void showBriefChanged();
    void readerTaskIdChanged();
    void showReviewChanged();
    void showImportRemindersChanged();

private:
    template <typename T> void write(T& field, const T& value, void (Router::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }

    QVariant qmlOpenTaskId() const;
    void setQmlOpenTaskId(const QVariant& value);
    void resetOpenTaskId() { setOpenTaskId(std::nullopt); }
    QVariant qmlReaderTaskId() const;
    void setQmlReaderTaskId(const QVariant& value);
    void resetReaderTaskId() { setReaderTaskId(std::nullopt); }

    bool m_showVoice = false;
    bool m_focusNewTask = false;
    bool m_pasteIntoNewTask = false;
    std::optional<QString> m_openTaskId;
    bool m_showBrief = false;
    std::optional<QString> m_readerTaskId;
    bool m_showReview = false;
    bool m_showImportReminders = false;
};
