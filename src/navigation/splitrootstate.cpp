/*
 * Holds the state of one window: its list, selection, search, picked tasks and panes, along with
 * the sizing and shortcut rules its view needs. Setters store through write and then refresh what
 * derives from the field, such as the list title and the selected identity. The store supplies the
 * title; the router supplies requests shared between windows, and most sheets are opened and
 * closed through it. A list of the live states carries the refinement from one window to the
 * others. The QML forms at the end turn optionals, sets and tables into variants.
 */
#include "splitrootstate.h"

#include "navigation/router.h"
#include "navigation/windoworder.h"
#include "store/store.h"
#include "store/storelists.h"

#include <QSettings>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Read by the constructor and written by setRefineRaw; under another name the stored refinement
// would no longer be found.
constexpr auto refineKey = "listRefine";

// Every live window state, so that a refinement chosen in one window reaches the others.
QList<SplitRootState*>& liveStates()
{
    // The pointers do not own: the constructor adds a state and the destructor removes it. Nothing
    // locks the list, so states must be created, changed and destroyed on one thread.
    static QList<SplitRootState*> states;
    return states;
}

QString sheetName(SplitRootState::Sheet sheet)
{
    // These names become the keys of sheetSizes, so whoever reads that map depends on their
    // spelling.
    switch (sheet) {
    case SplitRootState::Sheet::Voice:
        return u"voice"_s;
    case SplitRootState::Sheet::Settings:
        return u"settings"_s;
    case SplitRootState::Sheet::Brief:
        return u"brief"_s;
    case SplitRootState::Sheet::Reader:
        return u"reader"_s;
    case SplitRootState::Sheet::Review:
        return u"review"_s;
    case SplitRootState::Sheet::ImportReminders:
        return u"importReminders"_s;
    }
    return {};
}

QString nativeText(const QKeySequence& keys)
{
    return keys.toString(QKeySequence::NativeText);
}

} // namespace

// Starts from the stored refinement, so a new window agrees with those already open.
SplitRootState::SplitRootState(QObject* parent)
    : QObject(parent)
    , m_refineRaw(QSettings().value(QLatin1StringView(refineKey)).toString())
{
    liveStates().append(this);
}

SplitRootState::~SplitRootState()
{
    liveStates().removeOne(this);
}

// Pure rules

QSizeF SplitRootState::sheetSize(const QSizeF& window, const QSizeF& preferred)
{
    // The sheet leaves 80 of the window's width free: a window 500 wide cuts a preferred 460 to
    // 420, unless the floor is higher. The floor is itself capped at the preferred width, so a
    // narrow sheet is not widened.
    const qreal width
        = std::max(std::min(window.width() - 80, preferred.width()), std::min(preferred.width(), minimumSheetWidth));
    // Unlike the width, the height floor holds even for a sheet that prefers less.
    const qreal height = std::max(std::min(window.height() - 100, preferred.height()), minimumSheetHeight);
    return {width, height};
}

// The returned size is only a pair: its width is the sidebar's and its height is the inspector's
// width.
QSizeF SplitRootState::sideColumnWidths(
    qreal available, qreal sidebarWanted, qreal inspectorWanted, bool inspectorShown)
{
    qreal sidebar = std::clamp(sidebarWanted, sidebarMinimumWidth, sidebarMaximumWidth);
    qreal inspector = std::clamp(inspectorWanted, inspectorMinimumWidth, inspectorMaximumWidth);
    // What the detail column lacks to reach its minimum. If 50 are missing and the inspector is 30
    // above its own minimum, it gives 30 and the sidebar up to 20. Once both are at their minimum,
    // the detail column takes the remaining shortage.
    qreal missing = sidebar + (inspectorShown ? inspector : 0) + detailMinimumWidth - available;
    // A hidden inspector has nothing to give, so its clamped width is returned unshrunk.
    if (missing > 0 && inspectorShown) {
        const qreal given = std::min(missing, inspector - inspectorMinimumWidth);
        inspector -= given;
        missing -= given;
    }
    if (missing > 0)
        sidebar -= std::min(missing, sidebar - sidebarMinimumWidth);
    return {sidebar, inspector};
}

QSizeF SplitRootState::preferredSheetSize(Sheet sheet)
{
    // These are wishes that sheetSize fits to the window: a height of 900 becomes 700 in a window
    // 800 high, unless the minimum is larger.
    switch (sheet) {
    case Sheet::Voice:
        return {460, 600};
    case Sheet::Settings:
        return {480, 640};
    case Sheet::Brief:
        return {560, 900};
    case Sheet::Reader:
        return {760, 900};
    case Sheet::Review:
        return {600, 900};
    case Sheet::ImportReminders:
        return {460, 560};
    }
    return {};
}

// Only the two area lists decide the area of a new task; every other kind of filter leaves it
// open.
std::optional<Area> SplitRootState::newTaskArea(const ListFilter& filter)
{
    switch (filter.kind()) {
    case ListFilter::Kind::Work:
        return Area::Work;
    case ListFilter::Kind::Perso:
        return Area::Perso;
    default:
        return std::nullopt;
    }
}

std::optional<QKeySequence> SplitRootState::numberShortcut(std::optional<int> number)
{
    if (!number)
        return std::nullopt;
    // So 12 would give Ctrl+1, the same keys as 1.
    const QString digits = QString::number(*number);
    // A number of several digits keeps its first one: a shortcut has one key.
    return QKeySequence(u"Ctrl+"_s + digits.left(1));
}

QList<ListFilter> SplitRootState::numberedLists()
{
    // The position decides the key: today is Ctrl+1 and reading is Ctrl+7. An eighth list would
    // get Ctrl+8, which shortcutTable already gives to the calendar.
    return {ListFilter::today(), ListFilter::all(), ListFilter::work(), ListFilter::perso(), ListFilter::flagged(),
        ListFilter::repeating(), ListFilter::reading()};
}

QList<SplitRootState::Shortcut> SplitRootState::shortcutTable()
{
    // A row's position is the index that activateShortcut expects: 0 to 6 are the lists, 7 is
    // search, 8 the calendar, 9 the review and 10 the notifications. The table is built from
    // constants, so each call yields the same order.
    QList<Shortcut> table;
    const QList<ListFilter> numbered = numberedLists();
    for (qsizetype i = 0; i < numbered.size(); ++i)
        table.append({*numberShortcut(int(i) + 1), ShortcutAction::ChooseList, numbered.at(i)});
    table.append({QKeySequence(u"Ctrl+K"_s), ShortcutAction::FocusSearch, {}});
    table.append({QKeySequence(u"Ctrl+8"_s), ShortcutAction::ShowCalendar, {}});
    table.append({QKeySequence(u"Ctrl+9"_s), ShortcutAction::OpenReview, {}});
    table.append({QKeySequence(u"Ctrl+Shift+N"_s), ShortcutAction::ToggleNotifications, {}});
    return table;
}

// Store and router

void SplitRootState::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Also removes the lambda connection made below, because that one has this object as its
    // context.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &Store::membersChanged, this,
            [this] { write(m_listTitle, listTitle(), &SplitRootState::listTitleChanged); });
    // The title depends on the store, so it is refreshed after the swap and before storeChanged is
    // announced.
    write(m_listTitle, listTitle(), &SplitRootState::listTitleChanged);
    Q_EMIT storeChanged();
}

void SplitRootState::setRouter(Router* router)
{
    if (m_router == router)
        return;
    // Taken before the swap, since readerShown reads m_router; comparing it afterwards avoids a
    // signal when both routers give the same answer.
    const bool wasShown = readerShown();
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    if (m_router) {
        // Only changes count: a request already waiting when the window appears stays there.
        connect(m_router, &Router::openTaskIdChanged, this, &SplitRootState::routerOpenTaskIdChanged);
        // Fires on every change of the id, so going from one article to another signals although
        // the reader stays shown.
        connect(m_router, &Router::readerTaskIdChanged, this, &SplitRootState::readerShownChanged);
    }
    Q_EMIT routerChanged();
    if (wasShown != readerShown())
        Q_EMIT readerShownChanged();
}

void SplitRootState::setWindow(QWindow* window)
{
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void SplitRootState::routerOpenTaskIdChanged()
{
    // With several windows, the task opens where activation brings the user.
    if (m_router && WindowOrder::shared()->takesRequests(m_window))
        openRequestedTask(m_router->openTaskId());
}

// Window state

void SplitRootState::setFilter(const ListFilter& filter)
{
    // Read before the write so that the old and new identities can be compared; a filter change
    // that leaves the identity alone sends no identity signal.
    const QString previousIdentity = selectedIdentity();
    if (!write(m_filter, filter, &SplitRootState::filterChanged))
        return;
    write(m_listTitle, listTitle(), &SplitRootState::listTitleChanged);
    if (previousIdentity != selectedIdentity())
        Q_EMIT selectedIdentityChanged();
}

void SplitRootState::setSelection(const std::optional<QString>& selection)
{
    write(m_selection, selection, &SplitRootState::selectionChanged);
}

void SplitRootState::setSearch(const QString& search)
{
    write(m_search, search, &SplitRootState::searchChanged);
}

void SplitRootState::setSearchFocused(bool focused)
{
    write(m_searchFocused, focused, &SplitRootState::searchFocusedChanged);
}

void SplitRootState::setShowSettings(bool show)
{
    write(m_showSettings, show, &SplitRootState::showSettingsChanged);
}

void SplitRootState::setDropTarget(const std::optional<ListFilter>& target)
{
    write(m_dropTarget, target, &SplitRootState::dropTargetChanged);
}

void SplitRootState::setPicked(const QSet<QString>& picked)
{
    write(m_picked, picked, &SplitRootState::pickedChanged);
}

void SplitRootState::setShowCalendar(bool show)
{
    const QString previousIdentity = selectedIdentity();
    if (!write(m_showCalendar, show, &SplitRootState::showCalendarChanged))
        return;
    if (previousIdentity != selectedIdentity())
        Q_EMIT selectedIdentityChanged();
}

void SplitRootState::setRefineRaw(const QString& raw)
{
    if (raw == m_refineRaw)
        return;
    // Made on the first change, so a window that never changes the refinement keeps no settings
    // object.
    if (!m_settings)
        m_settings = std::make_unique<QSettings>();
    m_settings->setValue(QLatin1StringView(refineKey), raw);
    // The loop includes this state, which is how its own field gets the new value. The receivers
    // only store and signal; they do not come back here to write the settings again.
    for (SplitRootState* state : std::as_const(liveStates()))
        state->takeRefineRaw(raw);
}

void SplitRootState::takeRefineRaw(const QString& raw)
{
    write(m_refineRaw, raw, &SplitRootState::refineRawChanged);
}

void SplitRootState::setShowNotifications(bool show)
{
    write(m_showNotifications, show, &SplitRootState::showNotificationsChanged);
}

void SplitRootState::setWindowSize(const QSizeF& size)
{
    write(m_windowSize, size, &SplitRootState::windowSizeChanged);
}

QString SplitRootState::listTitle() const
{
    // Computes the title afresh, while m_listTitle keeps the last one announced so that write can
    // tell whether it changed.
    return m_store ? StoreLists::listTitle(*m_store, m_filter) : m_filter.title();
}

bool SplitRootState::readerShown() const
{
    return m_router && m_router->readerTaskId().has_value();
}

QVariantMap SplitRootState::sheetSizes() const
{
    QVariantMap sizes;
    // A new sheet must be added to this list by hand, as well as to sheetName and
    // preferredSheetSize.
    for (Sheet sheet :
        {Sheet::Voice, Sheet::Settings, Sheet::Brief, Sheet::Reader, Sheet::Review, Sheet::ImportReminders})
        sizes.insert(sheetName(sheet), sheetSize(m_windowSize, preferredSheetSize(sheet)));
    return sizes;
}

QString SplitRootState::searchHint() const
{
    // The hints spell their keys separately from shortcutTable, so a key changed there must be
    // changed here too.
    return nativeText(QKeySequence(u"Ctrl+K"_s));
}

QString SplitRootState::calendarHint() const
{
    return nativeText(QKeySequence(u"Ctrl+8"_s));
}

QString SplitRootState::reviewHint() const
{
    return nativeText(QKeySequence(u"Ctrl+9"_s));
}

// Actions

QSizeF SplitRootState::sheetSize(qreal preferredWidth, qreal preferredHeight) const
{
    return sheetSize(m_windowSize, QSizeF(preferredWidth, preferredHeight));
}

void SplitRootState::closeInspector()
{
    setSelection(std::nullopt);
}

void SplitRootState::openTask(const QString& taskId)
{
    // Works as a toggle: opening the selected task again clears the selection. A request from the
    // router does not toggle.
    setSelection(m_selection == taskId ? std::nullopt : std::optional<QString>(taskId));
}

void SplitRootState::finishPicking()
{
    setPicked({});
}

void SplitRootState::openRequestedTask(const std::optional<QString>& taskId)
{
    // Clearing a request makes the router signal once more, this time with no id, and that call
    // ends here.
    if (!taskId)
        return;
    // Not looked up: what the inspector shows for an unknown task is the detail's business.
    setSelection(taskId);
    if (m_router)
        m_router->setOpenTaskId(std::nullopt);
    Q_EMIT taskRequested(*taskId);
}

void SplitRootState::chooseList(const ListFilter& filter)
{
    // Choosing the list already set still has an effect, because the two steps below close the
    // inspector and the calendar.
    setFilter(filter);
    setSelection(std::nullopt);
    setShowCalendar(false);
}

void SplitRootState::focusSearch()
{
    setSearchFocused(true);
}

void SplitRootState::openSettings()
{
    setShowSettings(true);
}

void SplitRootState::showCalendarPane()
{
    // The filter stays as it is, so the same list is there when the calendar closes.
    setShowCalendar(true);
    setSelection(std::nullopt);
}

void SplitRootState::openReview()
{
    if (m_router)
        m_router->setShowReview(true);
}

void SplitRootState::toggleNotifications()
{
    setShowNotifications(!m_showNotifications);
}

void SplitRootState::dismissSheet(Sheet sheet)
{
    // Only the settings sheet belongs to this window. The others are router requests, which must
    // be reset so that asking for the same thing again counts as a change; without a router there
    // is nothing to reset.
    switch (sheet) {
    case Sheet::Settings:
        setShowSettings(false);
        return;
    case Sheet::Voice:
        if (m_router)
            m_router->setShowVoice(false);
        return;
    case Sheet::Brief:
        if (m_router)
            m_router->setShowBrief(false);
        return;
    case Sheet::Reader:
        if (m_router)
            m_router->setReaderTaskId(std::nullopt);
        return;
    case Sheet::Review:
        if (m_router)
            m_router->setShowReview(false);
        return;
    case Sheet::ImportReminders:
        if (m_router)
            m_router->setShowImportReminders(false);
        return;
    }
}

void SplitRootState::activateShortcut(int index)
{
    // Kept in a local because the shortcut below refers into it.
    const QList<Shortcut> table = shortcutTable();
    if (index < 0 || index >= table.size())
        return;
    const Shortcut& shortcut = table.at(index);
    switch (shortcut.action) {
    // Only these rows carry a list that means anything; the others hold a default one.
    case ShortcutAction::ChooseList:
        chooseList(shortcut.list);
        return;
    case ShortcutAction::FocusSearch:
        focusSearch();
        return;
    case ShortcutAction::ShowCalendar:
        showCalendarPane();
        return;
    case ShortcutAction::OpenReview:
        openReview();
        return;
    case ShortcutAction::ToggleNotifications:
        toggleNotifications();
        return;
    }
}

// QML forms

QVariant SplitRootState::qmlSelection() const
{
    return m_selection ? QVariant(*m_selection) : QVariant();
}

void SplitRootState::setQmlSelection(const QVariant& value)
{
    // Undefined and null both clear the selection; any other value is taken as text and, unlike in
    // openTask, selecting the same id again keeps it.
    if (!value.isValid() || value.isNull())
        setSelection(std::nullopt);
    else
        setSelection(value.toString());
}

QVariant SplitRootState::qmlDropTarget() const
{
    return m_dropTarget ? QVariant::fromValue(*m_dropTarget) : QVariant();
}

void SplitRootState::setQmlDropTarget(const QVariant& value)
{
    // The exact type is required as well, because canConvert also accepts other types that merely
    // have a conversion. Anything else, undefined included, clears the target.
    if (value.canConvert<ListFilter>() && value.metaType() == QMetaType::fromType<ListFilter>())
        setDropTarget(value.value<ListFilter>());
    else
        setDropTarget(std::nullopt);
}

QStringList SplitRootState::qmlPicked() const
{
    QStringList ids(m_picked.cbegin(), m_picked.cend());
    // A QSet has no stable order, so sorting makes equal sets read as equal lists.
    ids.sort();
    return ids;
}

void SplitRootState::setQmlPicked(const QStringList& ids)
{
    // Duplicates and order are lost: "b", "a", "b" reads back as "a", "b".
    setPicked(QSet<QString>(ids.cbegin(), ids.cend()));
}

QVariant SplitRootState::qmlNewTaskArea() const
{
    const auto area = newTaskArea(m_filter);
    if (!area)
        return {};
    // newTaskArea yields only Work or Perso, so whatever is not Work is Perso here.
    return *area == Area::Work ? u"work"_s : u"perso"_s;
}

QVariantList SplitRootState::qmlShortcuts() const
{
    QVariantList result;
    const QList<Shortcut> table = shortcutTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The sequence uses the portable form, which parses alike on every platform, while the
        // hint is for display: Ctrl+K reads ⌘K on macOS. The index goes back to activateShortcut.
        result.append(QVariantMap{
            {u"sequence"_s, table.at(i).keys.toString(QKeySequence::PortableText)},
            {u"hint"_s, nativeText(table.at(i).keys)},
            {u"index"_s, int(i)},
        });
    }
    return result;
}
