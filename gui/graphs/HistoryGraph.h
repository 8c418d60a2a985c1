// SPDX-License-Identifier: GPL-3.0-or-later
// One server's history as a graph: players (the mean, and the least and most of each column when
// points were gathered; where the game tells bots apart, humans so and all players, bots
// included, as a thin line beside) and ping over the last hour, day, week or month, the times it
// was down shaded, its map changes marked, its uptime, and the sentence a screen reader is given,
// shown under the chart too. Colours come from the palette and follow its changes.
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include "base/Task.h"
#include "kestrun/core/GraphShape.h"

class HistoryReader;
class QComboBox;
class QLabel;
class QAreaSeries;
class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class HistoryGraph : public QWidget {
    Q_OBJECT
public:
    enum class Span { Hour, Day, Week, Month };

    explicit HistoryGraph(HistoryReader* reader, QWidget* parent = nullptr);

    // The server whose history is drawn (its stored form), read at once; empty draws nothing.
    void SetServer(const QByteArray& entry);
    QByteArray Server() const { return server_; }
    void SetSpan(Span span);
    Span CurrentSpan() const;
    // Reads the server's history again now.
    void Refresh() { Read(); }
    // A watch round of `entry`: the graph of that server is read again, at most every 10 s.
    void RoundOf(const QByteArray& entry);

    // What the last read drew.
    const kestrun::core::GraphShape& Shape() const { return shape_; }
    QChart* Chart() const { return chart_; }

signals:
    // A read was drawn (or its error shown).
    void Drawn();

protected:
    void changeEvent(QEvent* event) override;

private:
    fw::Task<void> Read();
    void Draw();
    void Colour();
    void ShowText(const QString& uptime, const QString& summary, const QString& maps);

    HistoryReader* reader_;
    QByteArray server_;
    kestrun::core::GraphShape shape_;
    quint64 reads_ = 0; // a read's number: a slower, older read is not drawn over a newer one
    qint64 lastReadMs_ = 0;
    QTimer again_;
    QComboBox* span_;
    QChartView* view_;
    QChart* chart_;
    QDateTimeAxis* time_;
    QValueAxis* players_;
    QValueAxis* ping_;
    QLineSeries* band_;       // the least to the most players of each gathered point
    QLineSeries* mean_;       // humans where told, else players
    QLineSeries* allPlayers_; // players, bots included, where humans are told
    QLineSeries* pingMean_;
    QLineSeries* downTop_;
    QAreaSeries* down_;
    QList<QLineSeries*> maps_;
    QLabel* uptime_;
    QLabel* summary_;
    QLabel* mapsText_;
};
