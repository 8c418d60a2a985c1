// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the Servers tab's history graph in the README: the window on the week of a
// test server's rounds (HistoryWeek), the span a week, saved as PNG. With --dark the Fusion style
// and a dark palette, as a dark desktop gives.
//   history-graph-shots FILE.png [--dark] [--stay SECONDS]
#include <cstdio>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTabWidget>

#include "HistoryWeek.h"
#include "WindowFixture.h"
#include "graphs/GraphNames.h"
#include "graphs/HistoryGraph.h"
#include "resources/resource.h"

namespace {

QPalette Dark() {
    QPalette dark;
    const QColor window(45, 45, 48), base(30, 30, 32), text(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Highlight, QColor(61, 142, 230));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(110, 170, 255));
    dark.setColor(QPalette::Mid, QColor(80, 80, 84));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(130, 130, 130));
    return dark;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: history-graph-shots FILE.png [--dark]\n", stderr);
        return 2;
    }
    if (args.contains(QStringLiteral("--dark"))) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(Dark());
    }
    WindowFixture window;
    std::string error;
    const HistoryWeek week = MakeHistoryWeek(
        QDateTime::currentSecsSinceEpoch(),
        window.dir.filePath(QStringLiteral("data/kestrun/history.sqlite")).toStdString(), &error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    window.settings.watch.servers = {{week.entry, QStringLiteral("Kestrun demo"), {}, {}}};
    window.settings.watch.interval = 3600;
    window.Open();
    auto* main = window.Widget(IDC_SERVERS_LIST)->window();
    main->resize(1100, 760);
    window.Find<QTabWidget>(IDC_MAIN_TABS)->setCurrentIndex(1);
    auto* graph = window.Find<HistoryGraph>(graphs::kHistoryGraph);
    QSignalSpy drawn(graph, &HistoryGraph::Drawn);
    auto* list = window.Find<QAbstractItemView>(IDC_SERVERS_LIST);
    list->setCurrentIndex(list->model()->index(0, 0));
    graph->findChild<QComboBox*>(QLatin1String(graphs::kGraphSpan))
        ->setCurrentIndex(int(HistoryGraph::Span::Week));
    // The first read and the week's; then the layout settles before the picture.
    while (drawn.size() < 2 && drawn.wait(10000)) {
    }
    QTest::qWait(500);
    graph->SetSpan(HistoryGraph::Span::Day);
    graph->SetSpan(HistoryGraph::Span::Week);
    drawn.wait(10000);
    QTest::qWait(300);
    if (!main->grab().save(args.at(1))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    // --stay SECONDS: the window stays, for a screen reader's or the keyboard's check.
    const qsizetype stay = args.indexOf(QStringLiteral("--stay"));
    if (stay > 0 && stay + 1 < args.size())
        QTest::qWait(args.at(stay + 1).toInt() * 1000);
    return 0;
}
