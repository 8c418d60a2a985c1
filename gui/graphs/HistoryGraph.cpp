// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphs/HistoryGraph.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "graphs/GraphNames.h"
#include "history/HistoryReader.h"
#include "kestrun/core/HistoryStore.h"

namespace core = kestrun::core;

namespace {

// Draws one server's recorded history as a chart with a few lines of text around it. A new server,
// another span, the timer or a refresh leads to Read(), which awaits the rows from the
// HistoryReader, has core::graphShape() turn them into shape_ and calls Draw(). Draw() fills the
// series from shape_, then Colour() sets the pens and ShowText() the labels. As the window keeps
// working while Read() waits, reads_ numbers the reads, so that only the newest one is drawn.
constexpr qint64 kReadAgainMs = 10000;
// After a round, the recorder's write comes first.
constexpr qint64 kLeastWaitMs = 1000;
// More marks than this would hide the lines: the latest are marked.
constexpr std::size_t kMostMapMarks = 60;
// Stands in for the width in pixels while the plot area has none.
constexpr int kAssumedColumns = 800;

// timeTicks counts both ends of the axis: 7 ticks cut the hour into six steps of ten minutes, and
// the month into six of five days.
struct SpanFacts {
    const char* choice;
    const char* ofTheLast; // "Up 99.2 % of the last day"
    std::int64_t seconds;
    const char* timeFormat;
    int timeTicks; // the hour in tens of minutes, the day in fours of hours, the week in days
};
// The rows keep the order of HistoryGraph::Span: its values index this table and also the combo
// box, which is filled from it.
constexpr SpanFacts kSpans[] = {
    {"Hour", "hour", core::kHour, "HH:mm", 7},
    {"Day", "day", core::kDay, "HH:mm", 7},
    {"Week", "week", 7 * core::kDay, "ddd HH:mm", 8},
    {"Month", "month", 30 * core::kDay, "d MMM", 7},
};

// The time axis counts milliseconds since the epoch, the history seconds; every x value must pass
// through here.
qreal Ms(std::int64_t seconds) {
    return qreal(seconds) * 1000.0;
}

// "the last day", or, when the history holds less of it, "the 17 minutes recorded in the last
// day": an uptime of the minutes Kestrun watched is not one of the whole day.
QString OfTheSpan(std::int64_t recorded, const SpanFacts& span) {
    const QString last = QStringLiteral("the last %1").arg(QLatin1String(span.ofTheLast));
    // From 95 % on the span counts as covered: 57 minutes are enough for "the last hour".
    if (recorded >= span.seconds * 95 / 100)
        return last;
    // Rounds to the nearest unit but never down to none: 1000 seconds give (1000 + 30) / 60 = 17
    // minutes, and 20 seconds still give 1.
    auto whole = [recorded](std::int64_t unit) {
        return std::max<std::int64_t>(1, (recorded + unit / 2) / unit);
    };
    // A unit is kept until two of the next are reached, so 5400 seconds read as "90 minutes", not
    // as "2 hours".
    QString covered;
    if (recorded < 2 * core::kHour)
        covered = QStringLiteral("%1 minutes").arg(whole(60));
    else if (recorded < 2 * core::kDay)
        covered = QStringLiteral("%1 hours").arg(whole(core::kHour));
    else
        covered = QStringLiteral("%1 days").arg(whole(core::kDay));
    return QStringLiteral("the %1 recorded in %2").arg(covered, last);
}

// An empty text has no first character to index and comes back as it is.
QString Capitalised(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// Ticks on whole numbers: the tops are 1, 2 or 5 times a power of ten.
void SetTop(QValueAxis* axis, int top) {
    axis->setRange(0, top);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    // A top of 50 gives steps of 10 and one of 5 steps of 1. Below 5 the whole-number division
    // would give 0, no usable step, so 1 is used.
    axis->setTickInterval(top >= 5 ? top / 5 : 1);
}

QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // By default a label guesses whether its text is rich text; a map name or an error with a tag
    // in it must show as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The legend makes a series' markers when the chart takes the series, so call this after
// addSeries().
void HideFromLegend(QChart* chart, QAbstractSeries* series) {
    for (QLegendMarker* marker : chart->legend()->markers(series))
        marker->setVisible(false);
}

// A colour far from the highlight's hue, as light or dark as the highlight, so that the two
// lines stay apart on either palette.
QColor Opposite(const QColor& colour) {
    // A grey has no hue and reports -1; 210 stands in for it. The turn of 150 wraps at 360, so a
    // hue of 300 becomes 90. The least saturation of 160 keeps the result from being grey as well.
    const int hue = colour.hslHue() < 0 ? 210 : colour.hslHue();
    return QColor::fromHsl((hue + 150) % 360, std::max(colour.hslSaturation(), 160),
                           colour.lightness());
}

} // namespace

// Members are initialised in the order the header declares them: chart_ must stay ahead of the
// axes and series that take it as parent, and downTop_ ahead of down_, which is built on it.
HistoryGraph::HistoryGraph(HistoryReader* reader, QWidget* parent)
    : QWidget(parent), reader_(reader), span_(new QComboBox(this)), view_(new QChartView(this)),
      chart_(new QChart()), time_(new QDateTimeAxis(chart_)), players_(new QValueAxis(chart_)),
      ping_(new QValueAxis(chart_)), band_(new QLineSeries(chart_)), mean_(new QLineSeries(chart_)),
      allPlayers_(new QLineSeries(chart_)), pingMean_(new QLineSeries(chart_)),
      downTop_(new QLineSeries(chart_)), down_(new QAreaSeries(downTop_)),
      uptime_(PlainLabel(this, graphs::kGraphUptime)),
      summary_(PlainLabel(this, graphs::kGraphSummary)),
      mapsText_(PlainLabel(this, graphs::kGraphMaps)) {
    setObjectName(QLatin1String(graphs::kHistoryGraph));
    span_->setObjectName(QLatin1String(graphs::kGraphSpan));
    for (const SpanFacts& span : kSpans)
        span_->addItem(QLatin1String(span.choice));
    // Set before the box's signal is connected below, so that it starts no read.
    span_->setCurrentIndex(int(Span::Day));
    auto* spanLabel = new QLabel(QStringLiteral("L&ast:"), this);
    spanLabel->setBuddy(span_);
    span_->setAccessibleName(QStringLiteral("History span"));

    chart_->setBackgroundRoundness(0);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->legend()->setAlignment(Qt::AlignTop);
    // The view owns the chart from here on, and the chart owns the axes and series added to it.
    view_->setChart(chart_);
    view_->setObjectName(QLatin1String(graphs::kGraphChart));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(200);
    // With the Tab key the chart can be reached, and so the name and description that ShowText()
    // gives it for screen readers.
    view_->setFocusPolicy(Qt::TabFocus);

    time_->setTitleText(QString());
    players_->setTitleText(QStringLiteral("players"));
    players_->setLabelFormat(QStringLiteral("%d"));
    ping_->setTitleText(QStringLiteral("ping ms"));
    ping_->setLabelFormat(QStringLiteral("%d"));
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(players_, Qt::AlignLeft);
    chart_->addAxis(ping_, Qt::AlignRight);

    down_->setName(QStringLiteral("down"));
    band_->setName(QStringLiteral("players, least to most"));
    mean_->setName(QStringLiteral("players"));
    pingMean_->setName(QStringLiteral("ping"));
    // Drawn in this order: the shading under everything, the ping under the players.
    for (QAbstractSeries* series :
         std::initializer_list<QAbstractSeries*>{down_, band_, pingMean_, allPlayers_, mean_}) {
        // A series can only be attached to an axis of the same chart, so the axes were added first
        // and the series goes in before attachAxis().
        chart_->addSeries(series);
        series->attachAxis(time_);
        // Only the ping has the right-hand scale. The shading is measured in players, which is why
        // Draw() takes it up to playersTop.
        series->attachAxis(series == pingMean_ ? ping_ : players_);
    }
    HideFromLegend(chart_, band_);

    auto* top = new QHBoxLayout;
    top->addWidget(spanLabel);
    top->addWidget(span_);
    top->addStretch(1);
    top->addWidget(uptime_);
    // PlainLabel() turns wrapping on; in the row beside the span box the uptime stays on one line.
    uptime_->setWordWrap(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addWidget(summary_);
    layout->addWidget(mapsText_);

    again_.setSingleShot(true);
    connect(&again_, &QTimer::timeout, this, [this] { Read(); });
    connect(span_, &QComboBox::currentIndexChanged, this, [this] { Read(); });
    // No server yet: the span ending now, and the sentence that asks for one.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    shape_ = core::graphShape({}, now - kSpans[int(CurrentSpan())].seconds, now, 0, 0);
    Draw();
}

void HistoryGraph::SetServer(const QByteArray& entry) {
    // The server already shown is not read again. Before the first read even an empty entry
    // passes, so that a Drawn() follows it.
    if (entry == server_ && reads_ > 0)
        return;
    server_ = entry;
    Read();
}

void HistoryGraph::SetSpan(Span span) {
    // The read comes from the box's change signal, so choosing the span already shown does
    // nothing.
    span_->setCurrentIndex(int(span));
}

HistoryGraph::Span HistoryGraph::CurrentSpan() const {
    // The box reports -1 when nothing is chosen; the clamp keeps the index inside kSpans.
    return Span(std::clamp(span_->currentIndex(), 0, int(std::size(kSpans)) - 1));
}

void HistoryGraph::RoundOf(const QByteArray& entry) {
    // While a read is pending, further rounds need none of their own: that read will find their
    // rows too.
    if (entry != server_ || again_.isActive())
        return;
    // A round 3 s after the last read waits another 7 s; one after 9.5 s or after a minute waits
    // the least time, 1 s.
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - lastReadMs_;
    again_.start(int(std::max(kLeastWaitMs, kReadAgainMs - since)));
}

fw::Task<void> HistoryGraph::Read() {
    // This read also does the work of one still pending on the timer.
    again_.stop();
    const quint64 read = ++reads_;
    lastReadMs_ = QDateTime::currentMSecsSinceEpoch();
    const SpanFacts& span = kSpans[int(CurrentSpan())];
    // One second past now, so that a round stamped with the current second lies before the end.
    const std::int64_t to = QDateTime::currentSecsSinceEpoch() + 1;
    const std::int64_t from = to - span.seconds;
    // Nothing is awaited here, so Drawn() is emitted before the caller gets control back.
    if (server_.isEmpty()) {
        shape_ = core::graphShape({}, from, to, 0, 0);
        Draw();
        emit Drawn();
        co_return;
    }
    // The widget may be deleted during the wait. This guard lives in the coroutine's frame and
    // must be tested before any member is touched, reads_ included.
    QPointer<HistoryGraph> self(this);
    auto got = co_await reader_->Series(server_.toStdString(), from, to);
    // If the span changes while read 4 waits, read 5 begins and reads_ is 5; the rows of read 4
    // are then dropped, whichever comes back first.
    if (!self || read != reads_)
        co_return;
    // With an error_code exists() answers false instead of throwing; an exception that leaves a
    // Task ends the program.
    std::error_code failed;
    // No file yet is only no history yet; any other error is said as it is.
    if (!got.error.isEmpty() && std::filesystem::exists(core::historyFile(), failed)) {
        shape_ = core::graphShape({}, from, to, 0, 0);
        Draw();
        // Must follow Draw(), which has just written its own sentence into the summary.
        ShowText({}, got.error, {});
        emit Drawn();
        co_return;
    }
    // Measured after the wait, so that the points are gathered for the chart's present width.
    const int plotted = int(chart_->plotArea().width());
    const std::int64_t offset = QDateTime::currentDateTime().offsetFromUtc();
    shape_ = core::graphShape(got.rows, from, to, plotted > 0 ? plotted : kAssumedColumns, offset);
    Draw();
    emit Drawn();
}

void HistoryGraph::Draw() {
    // The chosen span is also the one shape_ was read for: a change of it starts a new read, and
    // Read() drops the older result.
    const SpanFacts& span = kSpans[int(CurrentSpan())];
    time_->setFormat(QLatin1String(span.timeFormat));
    time_->setTickCount(span.timeTicks);
    time_->setRange(QDateTime::fromSecsSinceEpoch(shape_.from),
                    QDateTime::fromSecsSinceEpoch(shape_.to));
    SetTop(players_, shape_.playersTop);
    SetTop(ping_, shape_.pingTop);

    QList<QPointF> band, mean, all, ping, down;
    bool gathered = false;
    const bool humans = shape_.humans;
    for (const core::SeriesPoint& point : shape_.points) {
        // A point stands in the middle of the time it covers.
        const qreal x = Ms(point.from + (point.to - point.from) / 2);
        if (point.upRounds > 0) {
            const int least = humans ? point.humansMin : point.playersMin;
            const int most = humans ? point.humansMax : point.playersMax;
            // Up and down in turn: at about a point a pixel column the strokes fill the band,
            // at a fraction of what Qt Charts' area series costs to paint (see
            // kestrun-graph-bench).
            const bool upwards = band.size() % 4 == 0;
            // Each point adds two entries, so every other one finds a multiple of 4. Least 2 and
            // most 5, then 3 and 6, give the heights 2, 5, 6, 3: up, across and down again.
            band << QPointF(x, qreal(upwards ? least : most))
                 << QPointF(x, qreal(upwards ? most : least));
            mean.append({x, humans ? point.humansMean : point.playersMean});
            if (humans)
                all.append({x, point.playersMean});
            gathered = gathered || least != most;
        }
        // Pings are counted apart from up rounds; a point without any is left out rather than
        // drawn as 0 ms.
        if (point.pingRounds > 0)
            ping.append({x, point.pingMean});
    }
    for (const core::TimeSpan& span : shape_.down) {
        const qreal top = shape_.playersTop;
        // Four corners to a span, from 0 to the top and back. Between two spans the edge runs
        // along 0 and shades nothing.
        down << QPointF(Ms(span.from), 0) << QPointF(Ms(span.from), top)
             << QPointF(Ms(span.to), top) << QPointF(Ms(span.to), 0);
    }
    band_->replace(band);
    // When least and most are equal at every point, the band would show nothing that the lines do
    // not.
    band_->setVisible(gathered);
    band_->setName(humans ? QStringLiteral("humans, least to most")
                          : QStringLiteral("players, least to most"));
    mean_->replace(mean);
    mean_->setName(humans ? QStringLiteral("humans") : QStringLiteral("players"));
    // Named only when drawn: "players" is then this line, and the main one's otherwise.
    allPlayers_->replace(all);
    allPlayers_->setName(humans ? QStringLiteral("players") : QString());
    allPlayers_->setVisible(humans);
    for (QLegendMarker* marker : chart_->legend()->markers(allPlayers_))
        marker->setVisible(humans);
    pingMean_->replace(ping);
    downTop_->replace(down);

    for (QLineSeries* mark : std::as_const(maps_)) {
        // removeSeries() hands the series back to the caller, so it is deleted here.
        chart_->removeSeries(mark);
        delete mark;
    }
    maps_.clear();
    // Of 75 changes the first 15 are passed over; this relies on the list running from oldest to
    // latest.
    const std::size_t skipped =
        shape_.mapChanges.size() > kMostMapMarks ? shape_.mapChanges.size() - kMostMapMarks : 0;
    QStringList said;
    for (std::size_t i = skipped; i < shape_.mapChanges.size(); ++i) {
        const core::MapChange& change = shape_.mapChanges[i];
        const QString map = QString::fromUtf8(change.map.data(), qsizetype(change.map.size()));
        const QDateTime at = QDateTime::fromSecsSinceEpoch(change.at);
        auto* mark = new QLineSeries(chart_);
        mark->setName(map);
        // Two points at the same time make an upright line over the full height of the players'
        // axis.
        mark->append(Ms(change.at), 0);
        mark->append(Ms(change.at), shape_.playersTop);
        chart_->addSeries(mark);
        mark->attachAxis(time_);
        mark->attachAxis(players_);
        HideFromLegend(chart_, mark);
        const QString tip =
            QStringLiteral("%1 from %2").arg(map, at.toString(QStringLiteral("ddd HH:mm")));
        // The tip is copied into the handler, and the connection goes when the mark is deleted at
        // the next drawing.
        connect(mark, &QLineSeries::hovered, this, [tip](const QPointF&, bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), tip);
        });
        maps_.append(mark);
        said.append(tip);
    }
    // Comes after the loop because the new marks get their dashed pen there.
    Colour();

    QString uptime;
    // A negative uptime means there is none to tell, and the label stays empty. Otherwise it is a
    // fraction: 0.992 reads "Up 99.2 %".
    if (shape_.uptime >= 0)
        uptime = QStringLiteral("Up %1 % of %2")
                     .arg(shape_.uptime * 100, 0, 'f', 1)
                     .arg(OfTheSpan(shape_.recorded, span));
    QString summary = shape_.points.empty()
                          ? QStringLiteral("No history of this server yet.")
                          : Capitalised(QString::fromStdString(shape_.summary)) + '.';
    // Without a server there are no points either, so this replaces the "No history" sentence
    // chosen above.
    if (server_.isEmpty())
        summary = QStringLiteral("Choose a server to see its history.");
    // The latest few, so that the line stays one line.
    while (said.size() > 3)
        said.removeFirst();
    ShowText(uptime, summary,
             said.isEmpty() ? QString() : QStringLiteral("Map changes: ") + said.join("; "));
}

void HistoryGraph::ShowText(const QString& uptime, const QString& summary, const QString& maps) {
    uptime_->setText(uptime);
    summary_->setText(summary);
    mapsText_->setText(maps);
    mapsText_->setVisible(!maps.isEmpty());
    const SpanFacts& span = kSpans[int(CurrentSpan())];
    view_->setAccessibleName(
        QStringLiteral("Players and ping over the last %1").arg(QLatin1String(span.ofTheLast)));
    // The uptime and the map line have no full stop on screen; they get one here, so that the
    // joined text is read out as separate sentences.
    QStringList description{summary};
    if (!uptime.isEmpty())
        description.append(uptime + '.');
    if (!maps.isEmpty())
        description.append(maps + '.');
    view_->setAccessibleDescription(description.join(' '));
}

// Reads the palette afresh on each call, so it serves a new drawing and a changed theme alike.
void HistoryGraph::Colour() {
    const QPalette& colours = palette();
    const QColor text = colours.color(QPalette::Text);
    const QColor base = colours.color(QPalette::Base);
    QColor faint = text;
    faint.setAlpha(40);
    QColor shade = text;
    shade.setAlpha(75); // plain on dark palettes too
    QColor markColour = text;
    markColour.setAlpha(150);
    const QColor players = colours.color(QPalette::Highlight);
    QColor bandColour = players;
    bandColour.setAlpha(90);
    const QColor ping = Opposite(players);

    chart_->setBackgroundBrush(base);
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->legend()->setLabelColor(text);
    for (QAbstractAxis* axis : chart_->axes()) {
        axis->setLabelsColor(text);
        axis->setTitleBrush(text);
        axis->setLinePenColor(faint);
        axis->setGridLineColor(faint);
    }
    mean_->setPen(QPen(players, 2));
    QColor allColour = players;
    allColour.setAlpha(160);
    allPlayers_->setPen(QPen(allColour, 1));
    band_->setPen(QPen(bandColour, 1));
    pingMean_->setPen(QPen(ping, 1.5));
    // An outline would also run along 0 between the down times.
    down_->setPen(Qt::NoPen);
    down_->setBrush(shade);
    for (QLineSeries* mark : std::as_const(maps_))
        mark->setPen(QPen(markColour, 1, Qt::DashLine));
}

// The chart keeps the colours it was given, so a new palette has to be applied again; no read is
// needed for that.
void HistoryGraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        Colour();
    QWidget::changeEvent(event);
}
