#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The repeat menu's rows for QML: "Never", the presets, the custom row of a rule that is no
/// preset, and the marked row. Picking hands the chosen rule on through `picked`; the menu
/// itself stores nothing.
class RepeatMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The rule in force: a `RepeatRule`, or undefined for none.
    Q_PROPERTY(QVariant rule READ rule WRITE setRule NOTIFY ruleChanged)
    /// "Never" and the presets: {tag, title}.
    Q_PROPERTY(QVariantList options READ options NOTIFY ruleChanged)
    /// The summary of a rule that matches no preset; empty otherwise (no custom row).
    Q_PROPERTY(QString customTitle READ customTitle NOTIFY ruleChanged)
    /// The tag of the marked row: "never", a preset's identifier or "custom".
    Q_PROPERTY(QString selectionTag READ selectionTag NOTIFY ruleChanged)

public:
    explicit RepeatMenuController(QObject* parent = nullptr);

    QVariant rule() const { return m_rule; }
    void setRule(const QVariant& rule);
    QVariantList options() const;
    QString customTitle() const;
    QString selectionTag() const;

    /// The row with this tag was picked: "never" hands on undefined, a preset its rule with the
    /// current end day; the custom row hands on nothing.
    Q_INVOKABLE void select(const QString& tag);

Q_SIGNALS:
    void ruleChanged();
    /// A `RepeatRule`, or undefined for "Never".
    void picked(const QVariant& rule);

private:
    QVariant m_rule;
};
