/*
 * Takes the sheet through its phases: Asking, then Denied or Loading, then Ready, then Done.
 * loadLists() waits for access and for the data, then fills m_items and the list model. The model
 * holds the ticks and tags, and runImport() joins them with m_items to decide which tasks are made
 * and how they are tagged. The result texts are worked out on each read from the counts the import
 * left behind.
 */
#include "import/importreminderscontroller.h"

#include "model/jsoncodec.h"
#include "store/store.h"

using namespace Qt::StringLiterals;

ImportRemindersController::ImportRemindersController(QObject* parent)
    : QObject(parent)
    , m_reminders(RemindersStore::shared())
    , m_lists(new ImportListModel(this))
{
    // The ticks live in the model, so its signal is passed on as selectionChanged, which makes QML
    // read selectedCount and importTitle again.
    connect(m_lists, &ImportListModel::chosenChanged, this, &ImportRemindersController::selectionChanged);
}

ImportRemindersController::~ImportRemindersController() = default;

QString ImportRemindersController::importTitle(qint64 count)
{
    return count == 1 ? tr("Import 1 task") : tr("Import %1 tasks").arg(count);
}

void ImportRemindersController::setCompleteInReminders(bool complete)
{
    if (m_completeInReminders == complete)
        return;
    m_completeInReminders = complete;
    Q_EMIT completeInRemindersChanged();
}

QString ImportRemindersController::doneTitle(qint64 imported)
{
    if (imported <= 0)
        return tr("Already up to date");
    // %n is filled from the third argument of tr(), an int, which also picks the plural form in a
    // translation.
    return imported == 1 ? tr("Imported 1 task") : tr("Imported %n tasks", nullptr, int(imported));
}

QString ImportRemindersController::doneMessage(qint64 imported, qint64 repeatsLeft, bool completing)
{
    if (repeatsLeft <= 0) {
        return imported > 0 ? tr("They’re in your list, with their dates, flags and repeats.")
                            : tr("Everything open in your task lists is already in Velnor.");
    }
    // The repeats are left out of this sentence because the second one speaks of them. With 3
    // imported, 1 repeat left and no completing, the text is the dates and flags sentence, a
    // space, then "One of them repeats" with its ending about only the task lists keeping the
    // repeat.
    const QString what = imported > 0 ? tr("They’re in your list, with their dates and flags.")
                                      : tr("Everything open in your task lists is already in Velnor.");
    const int n = int(repeatsLeft);
    QString repeats;
    if (completing) {
        repeats = n == 1
            ? tr("One of them repeats in a way Velnor can’t follow: it stays open in your task lists, with its repeat.")
            : tr("%n of them repeat in a way Velnor can’t follow: they stay open in your task lists, with their "
                 "repeats.",
                nullptr, n);
    } else {
        repeats = n == 1
            ? tr("One of them repeats in a way Velnor can’t follow: only your task lists keep its repeat.")
            : tr(
                "%n of them repeat in a way Velnor can’t follow: only your task lists keep their repeats.", nullptr, n);
    }
    return what + u' ' + repeats;
}

QString ImportRemindersController::doneTitle() const
{
    // Before Done the count is still 0, which would read as "Already up to date", so the text
    // stays empty until then.
    return m_phase == Phase::Done ? doneTitle(m_importedCount) : QString();
}

QString ImportRemindersController::doneMessage() const
{
    return m_phase == Phase::Done ? doneMessage(m_importedCount, m_repeatsLeft, m_completing) : QString();
}

QList<RemindersImport::Item> ImportRemindersController::selectedItems() const
{
    QList<RemindersImport::Item> selected;
    const QSet<QString>& chosen = m_lists->chosen();
    // A new list is built on every call, also for each read of selectedCount and importTitle.
    for (const RemindersImport::Item& item : m_items) {
        if (chosen.contains(item.listId))
            selected.append(item);
    }
    return selected;
}

Store* ImportRemindersController::store() const
{
    // m_store turns null when the store set here is destroyed, and the shared one is used from
    // then on.
    return m_store ? m_store.data() : Store::shared();
}

void ImportRemindersController::setStore(Store* store)
{
    m_store = store;
}

void ImportRemindersController::load()
{
    // The flag is never cleared, so calling load() again after Denied does not ask a second time.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    loadLists();
}

QCoro::Task<> ImportRemindersController::loadLists()
{
    // The controller may be destroyed while the coroutine waits, so self is tested after each
    // co_await before a member is touched. The local copy of the shared pointer keeps the
    // reminders store alive meanwhile.
    QPointer<ImportRemindersController> self(this);
    const std::shared_ptr<RemindersStore> reminders = m_reminders;
    setPhase(Phase::Asking);
    auto asking = RemindersImport::requestAccess(reminders);
    const bool granted = co_await std::move(asking);
    if (!self)
        co_return;
    if (!granted) {
        setPhase(Phase::Denied);
        co_return;
    }
    setPhase(Phase::Loading);
    auto loading = RemindersImport::load(reminders);
    RemindersImport::Loaded loaded = co_await std::move(loading);
    if (!self)
        co_return;
    // Items and lists are in place before the phase turns Ready, since Ready is what lets
    // runImport() through.
    m_items = std::move(loaded.items);
    m_lists->reset(loaded.lists);
    Q_EMIT listsChanged();
    setPhase(Phase::Ready);
}

void ImportRemindersController::setChosen(const QString& listId, bool chosen)
{
    m_lists->setChosen(listId, chosen);
}

void ImportRemindersController::setArea(const QString& listId, const QVariant& area)
{
    // A value that is not a string, such as undefined from QML, becomes an empty name.
    const QString name = area.typeId() == QMetaType::QString ? area.toString() : QString();
    m_lists->writeArea(listId, JsonCodec::enumFromName<Area>(JsonCodec::fromQString(name)));
}

void ImportRemindersController::runImport()
{
    // The phase is Done after an import, so a second click cannot make the tasks twice.
    if (m_phase != Phase::Ready)
        return;
    const RemindersImport::ImportOutcome outcome
        = RemindersImport::importItems(selectedItems(), m_lists->areas(), *store());
    // Only tasks that are in Velnor now, saved, and repeating as in the source leave it; the
    // completion finishes even when the sheet closes first.
    m_completing = m_completeInReminders;
    // m_completing keeps the choice as it was for this import, so doneMessage() still fits what
    // happened if completeInReminders changes later.
    if (m_completing)
        RemindersImport::markCompletedOnceSaved(m_reminders, QPointer<Store>(store()), outcome.settled);
    // Both counts are set before setPhase(), because phaseChanged is also their notify signal and
    // that of the result texts.
    m_importedCount = outcome.count;
    m_repeatsLeft = outcome.repeatsLeft;
    setPhase(Phase::Done);
}

void ImportRemindersController::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}
