/*
 * Holds the state behind an article view and turns its buttons into changes on the task it belongs
 * to. start() takes effect once: it follows the store's task changes to keep the source address
 * current, and load() then awaits the fetch and ends in an article or the failed phase. Values
 * derived from the article are computed on demand and announced through phaseChanged(), while the
 * source address and the toast are cached and have signals of their own. Actions that close the
 * view emit dismissRequested() and leave the closing to whoever listens.
 */
#include "readercontroller.h"

#include "design/remoteimage.h"
#include "detail/core/assistanthandoff.h"
#include "navigation/router.h"
#include "planning/core/readerpassage.h"
#include "planning/core/screenfetch.h"
#include "platform/urlopener.h"
#include "store/store.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

ReaderController::ReaderController(QObject* parent)
    : QObject(parent)
{ }

void ReaderController::setTaskId(const QString& taskId)
{
    if (m_taskId == taskId)
        return;
    m_taskId = taskId;
    Q_EMIT taskIdChanged();
    // The cached address belongs to the previous task until this lookup replaces it.
    updateSourceUrl();
}

void ReaderController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void ReaderController::setArticle(const Article& article)
{
    // Does not go through setPhase(), which stays silent when the phase is already Loaded: a
    // second article must still emit phaseChanged(), the signal by which title, blocks and the
    // other article properties are read again.
    m_article = article;
    m_phase = Phase::Loaded;
    Q_EMIT phaseChanged();
}

QString ReaderController::openable(const std::optional<QString>& url)
{
    return url && UrlOpener::isWebUrl(QUrl(*url)) ? *url : QString();
}

QString ReaderController::fetchable(const std::optional<QString>& url)
{
    return url && RemoteImage::isFetchable(QUrl(*url)) ? *url : QString();
}

QString ReaderController::imageUrl() const
{
    return m_article ? fetchable(m_article->image) : QString();
}

QString ReaderController::siteText() const
{
    return m_article && m_article->site ? m_article->site->toUpper() : QString();
}

QString ReaderController::readingTime() const
{
    // The translation context is "ReaderView", not this class, so the catalogue entry must be kept
    // under that name. With 7 minutes the untranslated text reads "7 min read".
    return m_article ? QCoreApplication::translate("ReaderView", "%1 min read").arg(m_article->minutes) : QString();
}

QString ReaderController::title() const
{
    return m_article ? m_article->title : QString();
}

QString ReaderController::byline() const
{
    return m_article ? m_article->byline.value_or(QString()) : QString();
}

QString ReaderController::tldr() const
{
    return m_article ? m_article->tldr.value_or(QString()) : QString();
}

QString ReaderController::videoUrl() const
{
    return m_article ? openable(m_article->video) : QString();
}

QString ReaderController::articleUrl() const
{
    return m_article ? openable(m_article->url) : QString();
}

namespace {

QString kindName(ArticleBlock::Kind kind)
{
    switch (kind) {
    case ArticleBlock::Kind::Image:
        return u"img"_s;
    case ArticleBlock::Kind::Heading:
        return u"h"_s;
    case ArticleBlock::Kind::Quote:
        return u"q"_s;
    case ArticleBlock::Kind::ListItem:
        return u"li"_s;
    case ArticleBlock::Kind::Paragraph:
        return u"p"_s;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return u"p"_s;
}

} // namespace

QVariantList ReaderController::blocks() const
{
    QVariantList result;
    if (!m_article)
        return result;
    for (const ArticleBlock& block : m_article->blocks) {
        const ArticleBlock::Kind kind = block.kind();
        const bool image = kind == ArticleBlock::Kind::Image;
        const QString imageUrl = image ? fetchable(block.x) : QString();
        // An image that cannot be fetched leaves nothing behind, not even its place.
        if (image && imageUrl.isEmpty())
            continue;
        // Every entry carries all three keys, with an empty string for the one that does not
        // apply, so a delegate can read them without checking the kind first.
        result.append(QVariantMap{
            {u"kind"_s, kindName(kind)},
            {u"text"_s, image ? QString() : block.x},
            {u"imageUrl"_s, imageUrl},
        });
    }
    return result;
}

Store* ReaderController::store() const
{
    // The QPointer turns null when an injected store is destroyed, and the shared one takes over
    // from then on.
    return m_store ? m_store.data() : Store::shared();
}

void ReaderController::setStore(Store* store)
{
    // Belongs before start(): the tasksChanged connection made there stays with the store found at
    // that moment.
    m_store = store;
}

Router* ReaderController::router() const
{
    return m_router ? m_router.data() : Router::shared();
}

void ReaderController::setRouter(Router* router)
{
    m_router = router;
}

std::optional<TaskItem> ReaderController::task() const
{
    const Store* source = store();
    if (!source)
        return std::nullopt;
    const auto found = source->tasks().constFind(m_taskId);
    if (found == source->tasks().cend())
        return std::nullopt;
    // Returns a copy, so the caller's task stays valid when the store changes its collection
    // afterwards.
    return *found;
}

void ReaderController::updateSourceUrl()
{
    const auto current = task();
    const QString url = current && current->link ? openable(current->link->url) : QString();
    // Runs on every tasksChanged(), whichever task changed, so the signal is held back unless this
    // address differs.
    if (m_sourceUrl == url)
        return;
    m_sourceUrl = url;
    Q_EMIT sourceUrlChanged();
}

void ReaderController::setToast(const QString& toast)
{
    if (m_toast == toast)
        return;
    m_toast = toast;
    Q_EMIT toastChanged();
}

QCoro::Task<> ReaderController::load()
{
    // The controller may be destroyed while the fetch is suspended. The guard lives in the
    // coroutine's frame, not in the object, and the id is copied for the request.
    QPointer<ReaderController> self(this);
    const QString id = m_taskId;
    auto fetching = ScreenFetch::orNone<Article>([id](const APIClient& client) { return client.sendFetchArticle(id); });
    const std::optional<Article> answer = co_await std::move(fetching);
    // Must come before any use of a member after the wait, since `this` may dangle by now.
    if (!self)
        co_return;
    if (answer)
        setArticle(*answer);
    else
        setPhase(Phase::Failed);
}

void ReaderController::start()
{
    if (m_started)
        return;
    m_started = true;
    if (Store* source = store())
        connect(source, &Store::tasksChanged, this, &ReaderController::updateSourceUrl);
    // The connection reports later changes only; this call picks up what the store holds already.
    updateSourceUrl();
    load();
}

void ReaderController::turnIntoTask(const QString& passage)
{
    Store* target = store();
    // The article is needed too, because its title and address go into the notes.
    if (!m_article || !target)
        return;
    const QString notes = ReaderPassage::notes(passage, m_article->title, m_article->url);
    const QString id = target->addTask(ReaderPassage::title(passage), JSONObject{{u"notes"_s, notes}});
    // Nobody signed in: the store made nothing, and saying otherwise would be a lie.
    if (id.isEmpty())
        return;
    // With passages added at 0 s and 1.5 s, the second call finds the same text and emits nothing,
    // the first timer clears it at 2 s, and the second finds it empty at 3.5 s. The timers have
    // this object as context, so none fires after its destruction.
    setToast(QCoreApplication::translate("ReaderView", "Added to your tasks"));
    // Each confirmation starts a timer of its own; the first one to end clears whatever shows.
    QTimer::singleShot(toastDuration, this, [this] { setToast({}); });
}

void ReaderController::copy(const QString& passage)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(passage);
}

void ReaderController::closeAfter(const std::function<void(Store&)>& change)
{
    // The change comes before the signal, as a listener may destroy the controller. Without a
    // store the view is still asked to close.
    if (Store* target = store())
        change(*target);
    Q_EMIT dismissRequested();
}

void ReaderController::markAsRead()
{
    const QString id = m_taskId;
    closeAfter([id](Store& target) { target.update(id, JSONObject{{u"status"_s, u"done"_s}}); });
}

void ReaderController::moveToTasks()
{
    const QString id = m_taskId;
    closeAfter([id](Store& target) { target.update(id, JSONObject{{u"readLater"_s, false}}); });
}

void ReaderController::askClaude()
{
    const auto current = task();
    const Store* source = store();
    if (current && source)
        openInAssistant(*current, *source);
}

void ReaderController::showDetails()
{
    // Router and id are taken into locals first: a slot on dismissRequested() may destroy this
    // object, and nothing after the signal touches a member.
    Router* target = router();
    const QString id = m_taskId;
    Q_EMIT dismissRequested();
    target->openTaskSoon(id);
}

void ReaderController::openUrl(const QString& url)
{
    UrlOpener::shared()->openWeb(url);
}

bool ReaderController::present(const QString& json)
{
    const auto article = ScreenFetch::decode<Article>(json);
    // An undecodable text leaves an article already shown, or an earlier failure, as it is.
    if (article)
        setArticle(*article);
    else if (m_phase == Phase::Loading)
        setPhase(Phase::Failed);
    return article.has_value();
}
