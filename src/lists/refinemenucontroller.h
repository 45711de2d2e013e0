#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class SplitRootState;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/splitrootstate.h")

/// The refine menu of one window over the shared refinement ("listRefine"): its items, whether
/// the refinement is active (the button's look), and each choice written as one new value.
class RefineMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SplitRootState* windowState READ windowState WRITE setWindowState NOTIFY windowStateChanged)
    Q_PROPERTY(bool active READ active NOTIFY refineChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY refineChanged)

public:
    explicit RefineMenuController(QObject* parent = nullptr);

    SplitRootState* windowState() const { return m_state; }
    void setWindowState(SplitRootState* state);
    bool active() const;
    QVariantList items() const;

    /// Applies the chosen item ("show:<filter>", "sort:<order>", "clear") with one write.
    Q_INVOKABLE void choose(const QString& action);

Q_SIGNALS:
    void windowStateChanged();
    void refineChanged();

private:
    QPointer<SplitRootState> m_state;
    QMetaObject::Connection m_connection;
};
