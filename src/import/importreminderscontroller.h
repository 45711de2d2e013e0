#pragma once

#include "import/core/remindersimport.h"
#include "import/importlistmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Store;

/// The import sheet: asks the desktop's task store for access, loads its open tasks by list, lets
/// the user tick lists, tag them and choose to complete the tasks in the source, imports, and
/// reports how many tasks it made. The load runs once per sheet (`load()`, when the sheet shows);
/// nothing the user chose survives the sheet.
class ImportRemindersController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    /// The tasks the import made, once `phase` is Done.
    Q_PROPERTY(qint64 importedCount READ importedCount NOTIFY phaseChanged)
    /// The chosen tasks whose repeat only the source holds exactly, once `phase` is Done.
    Q_PROPERTY(qint64 repeatsLeft READ repeatsLeft NOTIFY phaseChanged)
    /// The lists that hold open tasks, largest first.
    Q_PROPERTY(ImportListModel* lists READ lists CONSTANT)
    Q_PROPERTY(bool hasLists READ hasLists NOTIFY listsChanged)
    /// The open tasks of the ticked lists.
    Q_PROPERTY(qint64 selectedCount READ selectedCount NOTIFY selectionChanged)
    /// "Import 1 task" or "Import %lld tasks".
    Q_PROPERTY(QString importTitle READ importTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool completeInReminders READ completeInReminders WRITE setCompleteInReminders NOTIFY
            completeInRemindersChanged)
    /// The title and message of the result card, once `phase` is Done.
    Q_PROPERTY(QString doneTitle READ doneTitle NOTIFY phaseChanged)
    Q_PROPERTY(QString doneMessage READ doneMessage NOTIFY phaseChanged)

public:
    enum class Phase
    {
        /// Waiting for the store's answer to the access request.
        Asking,
        /// The store cannot be reached or holds no task list.
        Denied,
        Loading,
        /// Choosing lists.
        Ready,
        /// Imported; `importedCount` says how many tasks were made.
        Done,
    };
    Q_ENUM(Phase)

    explicit ImportRemindersController(QObject* parent = nullptr);
    ~ImportRemindersController() override;

    /// "Import 1 task" for one, otherwise "Import %lld tasks".
    static QString importTitle(qint64 count);
    /// The result card's title for this many tasks made.
    static QString doneTitle(qint64 imported);
    /// The result card's message: what came in, and how many tasks kept their repeat only in the
    /// source (left open there when `completing`).
    static QString doneMessage(qint64 imported, qint64 repeatsLeft, bool completing);

    Phase phase() const { return m_phase; }
    qint64 importedCount() const { return m_importedCount; }
    qint64 repeatsLeft() const { return m_repeatsLeft; }
    ImportListModel* lists() const { return m_lists; }
    bool hasLists() const { return m_lists->rowCount() > 0; }
    qint64 selectedCount() const { return selectedItems().size(); }
    QString importTitle() const { return importTitle(selectedCount()); }
    bool completeInReminders() const { return m_completeInReminders; }
    void setCompleteInReminders(bool complete);
    QString doneTitle() const;
    QString doneMessage() const;

    /// The open tasks of the ticked lists, in load order: what the import works on.
    QList<RemindersImport::Item> selectedItems() const;

    /// The store the import writes to: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    /// Starts the load: asks for access, then reads the lists and their tasks. Only the first
    /// call does anything.
    Q_INVOKABLE void load();
    /// The load itself; resumes only while the controller exists.
    QCoro::Task<> loadLists();
    /// Ticks or unticks a list.
    Q_INVOKABLE void setChosen(const QString& listId, bool chosen);
    /// The row's area picker: "work" or "perso" tags the list, unless it already has that tag,
    /// which (like anything else) clears it.
    Q_INVOKABLE void setArea(const QString& listId, const QVariant& area);
    /// Makes the tasks, starts completing them in the source when asked to (once they are saved),
    /// and shows the result.
    Q_INVOKABLE void runImport();

Q_SIGNALS:
    void phaseChanged();
    void listsChanged();
    void selectionChanged();
    void completeInRemindersChanged();

private:
    void setPhase(Phase phase);

    std::shared_ptr<RemindersStore> m_reminders;
    QPointer<Store> m_store;
    ImportListModel* m_lists = nullptr;
    QList<RemindersImport::Item> m_items;
    Phase m_phase = Phase::Asking;
    qint64 m_importedCount = 0;
    qint64 m_repeatsLeft = 0;
    bool m_completeInReminders = false;
    // Whether the import asked for completion in the source.
    bool m_completing = false;
    bool m_loadStarted = false;
};
