#pragma once

#include "import/core/remindersimport.h"
#include "model/area.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <optional>

/// The lists of the import sheet, one row per list in load order, with what the user chose for
/// each: whether it is ticked and the tag its tasks get.
class ImportListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role
    {
        ListIdRole = Qt::UserRole + 1,
        TitleRole,
        /// "1 task", "3 tasks"
        CountTextRole,
        ChosenRole,
        /// "work", "perso", or undefined without a tag.
        AreaRole,
    };
    Q_ENUM(Role)

    explicit ImportListModel(QObject* parent = nullptr);

    /// "1 task" for one, otherwise "%lld tasks": the open tasks of the list.
    static QString countText(qint64 count);

    /// Shows these lists, every one ticked and tagged with its guessed area.
    void reset(const QList<RemindersImport::List>& lists);
    const QList<RemindersImport::List>& lists() const { return m_lists; }
    const QSet<QString>& chosen() const { return m_chosen; }
    const QHash<QString, Area>& areas() const { return m_areas; }

    void setChosen(const QString& listId, bool chosen);
    /// The list's tag becomes `area`; none, or the tag it already has, clears it.
    void writeArea(const QString& listId, std::optional<Area> area);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void chosenChanged();

private:
    void rowChanged(const QString& listId, int role);

    QList<RemindersImport::List> m_lists;
    QSet<QString> m_chosen;
    QHash<QString, Area> m_areas;
};
