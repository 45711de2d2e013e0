#pragma once

#include "model/area.h"
#include "store/listfilter.h"
#include "store/listrefine.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QSettings;
class QWindow;
class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The navigation state of one main window and what its sidebar, list header and sheets do with
/// it: the chosen list, the task in the inspector, the search, the multi-selection, the calendar,
/// settings and notifications flags and the window's measured size. Each window has its own; the
/// list refinement ("listRefine" in the settings) is shared by every window. The app-wide
/// requests of `Router` become window state here: a requested task opens in the inspector of the
/// window that activation raises (`WindowOrder`).
class SplitRootState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Router* router READ router WRITE setRouter NOTIFY routerChanged)
    /// The window this state belongs to; app-wide requests for one window go to the one in front.
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)

    /// The chosen list (`listFilter`); All at first.
    Q_PROPERTY(ListFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    /// The id of the task shown in the inspector, or undefined.
    Q_PROPERTY(QVariant selection READ qmlSelection WRITE setQmlSelection RESET closeInspector NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    /// The text of the sidebar's search field.
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    /// Whether the sidebar's search field has the keyboard focus; true asks for it.
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchFocusedChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    /// The sidebar list under a dragged task (`listFilter`), or undefined.
    Q_PROPERTY(QVariant dropTarget READ qmlDropTarget WRITE setQmlDropTarget NOTIFY dropTargetChanged)
    /// The identity of `dropTarget`; empty when there is none.
    Q_PROPERTY(QString dropTargetIdentity READ dropTargetIdentity NOTIFY dropTargetChanged)
    /// The ids of the multi-selection, sorted (a set).
    Q_PROPERTY(QStringList picked READ qmlPicked WRITE setQmlPicked NOTIFY pickedChanged)
    Q_PROPERTY(bool showCalendar READ showCalendar WRITE setShowCalendar NOTIFY showCalendarChanged)
    /// The list refinement as JSON text, kept in the settings under "listRefine".
    Q_PROPERTY(QString refineRaw READ refineRaw WRITE setRefineRaw NOTIFY refineRawChanged)
    /// The refinement that `refineRaw` holds (the default when it is unreadable); writing it
    /// rewrites the whole text.
    Q_PROPERTY(ListRefine refine READ refine WRITE setRefine NOTIFY refineRawChanged)
    Q_PROPERTY(bool showNotifications READ showNotifications WRITE setShowNotifications NOTIFY showNotificationsChanged)
    /// The measured size of the window's content; 1200 × 800 until measured.
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY windowSizeChanged)

    /// The identity of the list row that shows selected: the chosen list's, or empty while the
    /// calendar replaces the list.
    Q_PROPERTY(QString selectedIdentity READ selectedIdentity NOTIFY selectedIdentityChanged)
    /// The header's title: the chosen list's title, an assistant's name for a delegated list.
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY listTitleChanged)
    /// The tag that a task made from this window gets ("work" or "perso"), or undefined.
    Q_PROPERTY(QVariant newTaskArea READ qmlNewTaskArea NOTIFY filterChanged)
    /// Whether a task made from this window is for today.
    Q_PROPERTY(bool newTaskToday READ newTaskToday NOTIFY filterChanged)
    /// The reader sheet shows while the router names a task for it.
    Q_PROPERTY(bool readerShown READ readerShown NOTIFY readerShownChanged)
    /// The sheets' sizes for the current window size, by `Sheet` name ("voice", "settings", …).
    Q_PROPERTY(QVariantMap sheetSizes READ sheetSizes NOTIFY windowSizeChanged)
    /// The window's keyboard shortcuts: [{sequence, hint, index}], for `activateShortcut`.
    Q_PROPERTY(QVariantList shortcuts READ qmlShortcuts CONSTANT)
    /// The shortcut texts shown in the sidebar ("Ctrl+K", "Ctrl+8", "Ctrl+9").
    Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
    Q_PROPERTY(QString calendarHint READ calendarHint CONSTANT)
    Q_PROPERTY(QString reviewHint READ reviewHint CONSTANT)
    /// The bounds of the columns' widths.
    Q_PROPERTY(qreal sidebarMinimumWidth READ sidebarMinimumWidthValue CONSTANT)
    Q_PROPERTY(qreal sidebarMaximumWidth READ sidebarMaximumWidthValue CONSTANT)
    Q_PROPERTY(qreal detailMinimumWidth READ detailMinimumWidthValue CONSTANT)
    Q_PROPERTY(qreal inspectorMinimumWidth READ inspectorMinimumWidthValue CONSTANT)
    Q_PROPERTY(qreal inspectorMaximumWidth READ inspectorMaximumWidthValue CONSTANT)

public:
    /// The sheets of the window.
    enum class Sheet
    {
        Voice,
        Settings,
        Brief,
        Reader,
        Review,
        ImportReminders
    };
    Q_ENUM(Sheet)

    enum class ShortcutAction
    {
        ChooseList,
        FocusSearch,
        ShowCalendar,
        OpenReview,
        ToggleNotifications
    };
    Q_ENUM(ShortcutAction)

    struct Shortcut
    {
        QKeySequence keys;
        ShortcutAction action = ShortcutAction::ChooseList;
        /// The list chosen by `ChooseList`.
        ListFilter list;
    };

    static constexpr qreal sidebarMinimumWidth = 220;
    static constexpr qreal sidebarMaximumWidth = 280;
    static constexpr qreal detailMinimumWidth = 360;
    static constexpr qreal inspectorMinimumWidth = 340;
    static constexpr qreal inspectorMaximumWidth = 480;

    /// A sheet never gets shorter than this.
    static constexpr qreal minimumSheetHeight = 360;
    /// Nor narrower than this, unless it asks for less.
    static constexpr qreal minimumSheetWidth = 320;

    explicit SplitRootState(QObject* parent = nullptr);
    ~SplitRootState() override;

    /// The size a sheet that prefers `preferred` gets in a window of `window`: its preference,
    /// within 80 points of the window's width and 100 of its height, and at least 360 high.
    static QSizeF sheetSize(const QSizeF& window, const QSizeF& preferred);
    /// The widths of the sidebar (width) and the inspector (height) beside a detail column in
    /// `available` points (handles taken out): the widths the user wants, within each column's
    /// bounds, given up where the detail would fall below its minimum, the inspector's first,
    /// down to their own minimums. A hidden inspector takes no room.
    Q_INVOKABLE static QSizeF sideColumnWidths(
        qreal available, qreal sidebarWanted, qreal inspectorWanted, bool inspectorShown);
    static QSizeF preferredSheetSize(Sheet sheet);
    /// The tag of tasks made while `filter` is chosen: Work or Personal in those lists, else none.
    static std::optional<Area> newTaskArea(const ListFilter& filter);
    /// Every shortcut of the window, each key sequence once.
    static QList<Shortcut> shortcutTable();
    /// The lists with a shortcut digit, in the order of their digits (1 to 7); the sidebar shows
    /// them in this order.
    static QList<ListFilter> numberedLists();
    /// The shortcut of a numbered list: the command modifier with the number's first digit.
    static std::optional<QKeySequence> numberShortcut(std::optional<int> number);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    Router* router() const { return m_router; }
    void setRouter(Router* router);
    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);

    ListFilter filter() const { return m_filter; }
    void setFilter(const ListFilter& filter);
    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(const std::optional<QString>& selection);
    bool hasSelection() const { return m_selection.has_value(); }
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    bool searchFocused() const { return m_searchFocused; }
    void setSearchFocused(bool focused);
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);
    const std::optional<ListFilter>& dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<ListFilter>& target);
    QString dropTargetIdentity() const { return m_dropTarget ? m_dropTarget->identity() : QString(); }
    const QSet<QString>& picked() const { return m_picked; }
    void setPicked(const QSet<QString>& picked);
    bool showCalendar() const { return m_showCalendar; }
    void setShowCalendar(bool show);
    QString refineRaw() const { return m_refineRaw; }
    void setRefineRaw(const QString& raw);
    ListRefine refine() const { return ListRefine::decode(m_refineRaw); }
    void setRefine(const ListRefine& refine) { setRefineRaw(refine.encode()); }
    bool showNotifications() const { return m_showNotifications; }
    void setShowNotifications(bool show);
    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF& size);

    qreal sidebarMinimumWidthValue() const { return sidebarMinimumWidth; }
    qreal sidebarMaximumWidthValue() const { return sidebarMaximumWidth; }
    qreal detailMinimumWidthValue() const { return detailMinimumWidth; }
    qreal inspectorMinimumWidthValue() const { return inspectorMinimumWidth; }
    qreal inspectorMaximumWidthValue() const { return inspectorMaximumWidth; }

    QString selectedIdentity() const { return m_showCalendar ? QString() : m_filter.identity(); }
    QString listTitle() const;
    bool newTaskToday() const { return m_filter.kind() == ListFilter::Kind::Today; }
    bool readerShown() const;
    QVariantMap sheetSizes() const;
    QString searchHint() const;
    QString calendarHint() const;
    QString reviewHint() const;

    /// The sheet's size in this window.
    Q_INVOKABLE QSizeF sheetSize(qreal preferredWidth, qreal preferredHeight) const;
    /// Closes the inspector: no task is selected.
    Q_INVOKABLE void closeInspector();
    /// The task list's open action: the task opens in the inspector, or closes when it is the one
    /// shown.
    Q_INVOKABLE void openTask(const QString& taskId);
    /// The multi-selection bar's done action: nothing is picked.
    Q_INVOKABLE void finishPicking();
    /// The reaction to a task requested through the router: it opens in the inspector, whatever
    /// the window shows, and the request is cleared. None does nothing.
    void openRequestedTask(const std::optional<QString>& taskId);
    /// A list row or its shortcut: shows that list, closes the inspector and leaves the calendar.
    Q_INVOKABLE void chooseList(const ListFilter& filter);
    /// Ctrl+K: moves the keyboard focus into the search field.
    Q_INVOKABLE void focusSearch();
    /// The invite row and the footer's settings button.
    Q_INVOKABLE void openSettings();
    /// The Calendar row: the calendar replaces the list and the inspector closes.
    Q_INVOKABLE void showCalendarPane();
    /// The Review row: asks the router for the period review.
    Q_INVOKABLE void openReview();
    /// The bell: opens or closes the notifications popover.
    Q_INVOKABLE void toggleNotifications();
    /// Whatever closed the sheet (its own controls, Escape, a click beside it), its presentation
    /// ends: the flag that shows it becomes false, the reader's task none.
    Q_INVOKABLE void dismissSheet(SplitRootState::Sheet sheet);
    /// Runs the shortcut at `index` of `shortcutTable()`.
    Q_INVOKABLE void activateShortcut(int index);

Q_SIGNALS:
    void storeChanged();
    void routerChanged();
    void windowChanged();
    void filterChanged();
    void selectionChanged();
    void searchChanged();
    void searchFocusedChanged();
    void showSettingsChanged();
    void dropTargetChanged();
    void pickedChanged();
    void showCalendarChanged();
    void refineRawChanged();
    void showNotificationsChanged();
    void windowSizeChanged();
    void selectedIdentityChanged();
    void listTitleChanged();
    void readerShownChanged();
    /// A task was asked for from outside the window (a notification, a `velnor://task/` link):
    /// the list shows its row, as if it had been clicked.
    void taskRequested(const QString& taskId);

private:
    template <typename T, typename Signal> bool write(T& field, const T& value, Signal changed)
    {
        if (field == value)
            return false;
        field = value;
        Q_EMIT(this->*changed)();
        return true;
    }

    QVariant qmlSelection() const;
    void setQmlSelection(const QVariant& value);
    QVariant qmlDropTarget() const;
    void setQmlDropTarget(const QVariant& value);
    QStringList qmlPicked() const;
    void setQmlPicked(const QStringList& ids);
    QVariant qmlNewTaskArea() const;
    QVariantList qmlShortcuts() const;
    void routerOpenTaskIdChanged();
    void takeRefineRaw(const QString& raw);

    QPointer<Store> m_store;
    QPointer<Router> m_router;
    QPointer<QWindow> m_window;
    ListFilter m_filter = ListFilter::all();
    std::optional<QString> m_selection;
    QString m_search;
    bool m_searchFocused = false;
    bool m_showSettings = false;
    std::optional<ListFilter> m_dropTarget;
    QSet<QString> m_picked;
    bool m_showCalendar = false;
    QString m_refineRaw;
    // Kept open so that a change is written when Qt next syncs the settings, not at each write.
    std::unique_ptr<QSettings> m_settings;
    bool m_showNotifications = false;
    QSizeF m_windowSize{1200, 800};
    QString m_listTitle;
};
