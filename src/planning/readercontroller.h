#pragma once

#include "model/article.h"
#include "model/taskitem.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The article reader's state and actions for one read-later task: the article the server
/// extracted (fetched once, when the reader appears), what its layout shows, turning a passage into
/// a task, copying it, handing the task to the outside assistant, and the changes to the task that
/// close the reader. The task is looked up in the store afresh for each use, so the reader follows
/// edits and deletions made elsewhere.
///
/// Every address leaves the application through `UrlOpener`, and only http and https addresses are
/// offered at all: an element whose address is anything else is left out, like one that does not
/// parse.
class ReaderController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The read-later task whose article is shown.
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    /// The hero image's address; empty for none.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY phaseChanged)
    /// The site in capitals; empty for none (the meta line still shows "·" and the reading time).
    Q_PROPERTY(QString siteText READ siteText NOTIFY phaseChanged)
    /// "N min read".
    Q_PROPERTY(QString readingTime READ readingTime NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title NOTIFY phaseChanged)
    /// Empty for none.
    Q_PROPERTY(QString byline READ byline NOTIFY phaseChanged)
    /// The summary; empty for none.
    Q_PROPERTY(QString tldr READ tldr NOTIFY phaseChanged)
    /// The video's address; empty for none.
    Q_PROPERTY(QString videoUrl READ videoUrl NOTIFY phaseChanged)
    /// The article's own address for the closing button; empty when it cannot be opened.
    Q_PROPERTY(QString articleUrl READ articleUrl NOTIFY phaseChanged)
    /// The blocks to draw, in order: [{kind: "img" | "h" | "q" | "li" | "p", text, imageUrl}]. Image
    /// blocks whose address cannot be fetched are left out.
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY phaseChanged)
    /// The address of the task's link, for "Open the original"; empty while the task is gone, has
    /// no link, or its link cannot be opened.
    Q_PROPERTY(QString sourceUrl READ sourceUrl NOTIFY sourceUrlChanged)
    /// The confirmation at the bottom of the sheet; empty for none.
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)

public:
    enum class Phase
    {
        Loading,
        Loaded,
        Failed,
    };
    Q_ENUM(Phase)

    /// How long a confirmation stays.
    static constexpr std::chrono::milliseconds toastDuration{2000};

    explicit ReaderController(QObject* parent = nullptr);

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString& taskId);
    Phase phase() const { return m_phase; }
    const std::optional<Article>& article() const { return m_article; }
    void setArticle(const Article& article);
    QString imageUrl() const;
    QString siteText() const;
    QString readingTime() const;
    QString title() const;
    QString byline() const;
    QString tldr() const;
    QString videoUrl() const;
    QString articleUrl() const;
    QVariantList blocks() const;
    QString sourceUrl() const { return m_sourceUrl; }
    QString toast() const { return m_toast; }

    Store* store() const;
    void setStore(Store* store);
    Router* router() const;
    void setRouter(Router* router);

    /// `url` when it can be opened (an http or https address with a host), else empty.
    static QString openable(const std::optional<QString>& url);
    /// `url` when an image can be fetched from it, else empty.
    static QString fetchable(const std::optional<QString>& url);

    /// Fetches the article; a failure of any kind shows the failed state, once and for all.
    QCoro::Task<> load();
    /// What the sheet runs when it appears.
    Q_INVOKABLE void start();
    /// "Turn into a task" on a block: a new task titled by the passage's first words, with the
    /// passage and the article's title and address in its notes, and a confirmation when the store
    /// made it.
    Q_INVOKABLE void turnIntoTask(const QString& passage);
    /// "Copy": the passage as the clipboard's only content.
    Q_INVOKABLE void copy(const QString& passage);
    /// "Mark as read": completes the task (a repeating one moves on) and closes the reader.
    Q_INVOKABLE void markAsRead();
    /// "Move to tasks": the task stops being read-later, and the reader closes.
    Q_INVOKABLE void moveToTasks();
    /// "Ask Claude": hands the task to the outside assistant; nothing while the task is gone.
    Q_INVOKABLE void askClaude();
    /// "Details": the reader closes, and the task opens once it has gone.
    Q_INVOKABLE void showDetails();
    /// Opens one of the addresses the reader offers (video, page, link) in the browser.
    Q_INVOKABLE void openUrl(const QString& url);
    /// Shows an article given as JSON text as if the server had sent it (previews); false when it
    /// does not decode, which fails a reader still loading like a reply that does not decode.
    Q_INVOKABLE bool present(const QString& json);

Q_SIGNALS:
    void taskIdChanged();
    void phaseChanged();
    void sourceUrlChanged();
    void toastChanged();
    void dismissRequested();

private:
    std::optional<TaskItem> task() const;
    void setPhase(Phase phase);
    void setToast(const QString& toast);
    void updateSourceUrl();
    void closeAfter(const std::function<void(Store&)>& change);

    QString m_taskId;
    Phase m_phase = Phase::Loading;
    std::optional<Article> m_article;
    QString m_sourceUrl;
    QString m_toast;
    QPointer<Store> m_store;
    QPointer<Router> m_router;
    bool m_started = false;
};
