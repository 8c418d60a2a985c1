// Draws a list's cells with the games' colour codes in colour, and shows a cell's whole text as a
// tooltip when its column cuts it. The cells keep the texts as the server sent them, codes
// included; only the drawing and the size leave the codes out.
#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include "framework/ColourText.h"

namespace fw {

class ColourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ColourDelegate(QObject* parent = nullptr);

    void SetDialect(ColourDialect dialect) { dialect_ = dialect; }
    ColourDialect Dialect() const { return dialect_; }
    // A QuakeWorld server's texts are drawn through its character table, as its names are.
    void SetQuakeWorldCharacters(bool on) { quakeWorld_ = on; }

    // What the cell shows: its text in runs, coloured for the background its row is drawn on.
    QList<ColouredText> Runs(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Whether the cell's column is too narrow for its whole text.
    bool IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    // The text without its codes, so that sizes and the default drawing measure what is seen.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QRect TextRect(const QStyleOptionViewItem& option) const;
    QByteArray Shown(const QModelIndex& index) const;

    ColourDialect dialect_ = ColourDialect::None;
    bool quakeWorld_ = false;
};

} // namespace fw
