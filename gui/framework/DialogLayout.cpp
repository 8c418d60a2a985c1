#include "framework/DialogLayout.h"

#include <algorithm>

namespace fw {
namespace {

// Beyond this no growth of the window makes the boxes fit.
constexpr int kMostGrowth = 4096;

int Share(int growth, int percent) {
    // Rounded half away from zero, so that a growth split in two halves adds up again.
    int scaled = growth * percent;
    return scaled >= 0 ? (scaled + 50) / 100 : -((-scaled + 50) / 100);
}

int End(const QRect& box) {
    return box.left() + box.width();
}

// Which box holds which, as the template draws them: frame i holds box j.
using Holds = std::vector<std::vector<bool>>;

// One axis of MakeRoomForTexts. Boxes are placed in the order of their starts, each after every
// box that ends before it starts and shares a row with it (across) or a column (down); a frame is
// placed before what it holds and grows with it.
void MakeRoom(std::vector<QRect>& boxes, std::vector<QSize>& needed, int gap, const Holds& holds,
              Qt::Orientation axis) {
    const bool across = axis == Qt::Horizontal;
    auto start = [across](const QRect& box) { return across ? box.left() : box.top(); };
    auto length = [across](const QRect& box) { return across ? box.width() : box.height(); };
    auto end = [&](const QRect& box) { return start(box) + length(box); };
    auto side = [across](const QRect& a, const QRect& b) {
        return across ? (a.top() <= b.bottom() && b.top() <= a.bottom())
                      : (a.left() <= b.right() && b.left() <= a.right());
    };

    // Each box as far as its text reaches.
    std::vector<QRect> old(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        old[i] = QRect(boxes[i].topLeft(), boxes[i].size().expandedTo(needed[i]));
    std::vector<std::size_t> order(old.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return start(old[a]) != start(old[b]) ? start(old[a]) < start(old[b])
                                              : length(old[a]) > length(old[b]);
    });

    std::vector<int> newStart(old.size());
    std::vector<int> newEnd(old.size());
    std::vector<std::size_t> placed;
    for (std::size_t i : order) {
        int at = start(old[i]);
        for (std::size_t k : placed) {
            if (!holds[k][i] && end(old[k]) <= start(old[i]) && side(old[k], old[i]))
                at = std::max(at, newEnd[k] + std::min(start(old[i]) - end(old[k]), gap));
        }
        // Where the template's own boxes overlapped already (a text wider than its box), the
        // room is made from the box's template end, where its neighbour starts.
        for (std::size_t k : placed) {
            int templateEnd = start(boxes[k]) + length(boxes[k]);
            if (!holds[k][i] && end(old[k]) > start(old[i]) && templateEnd <= start(old[i]) &&
                side(old[k], old[i]))
                at = std::max(at, newEnd[k] + std::min(start(old[i]) - templateEnd, gap));
        }
        newStart[i] = at;
        newEnd[i] = at + length(old[i]);
        for (std::size_t k : placed) {
            if (holds[k][i]) {
                newEnd[k] =
                    std::max(newEnd[k], newEnd[i] + std::min(end(old[k]) - end(old[i]), gap));
            }
        }
        placed.push_back(i);
    }

    for (std::size_t i = 0; i < boxes.size(); ++i) {
        int reach = newEnd[i] - newStart[i];
        if (across) {
            boxes[i].moveLeft(newStart[i]);
            if (reach > boxes[i].width())
                needed[i].setWidth(std::max(needed[i].width(), reach));
        } else {
            boxes[i].moveTop(newStart[i]);
            if (reach > boxes[i].height())
                needed[i].setHeight(std::max(needed[i].height(), reach));
        }
    }
}

} // namespace

QRect AnchoredRect(const QRect& box, const QRect& pushed, QSize needed, const Anchors& anchors,
                   QSize growth) {
    int left = std::max(box.left() + Share(growth.width(), anchors.moveX), pushed.left());
    int right = std::max(End(box) + Share(growth.width(), anchors.moveX + anchors.sizeX),
                         left + std::max(box.width(), needed.width()));
    int top = std::max(box.top() + Share(growth.height(), anchors.moveY), pushed.top());
    int bottom =
        std::max(box.top() + box.height() + Share(growth.height(), anchors.moveY + anchors.sizeY),
                 top + std::max(box.height(), needed.height()));
    return QRect(left, top, right - left, bottom - top);
}

void MakeRoomForTexts(std::vector<QRect>& boxes, std::vector<QSize>& needed, int gap) {
    Holds holds(boxes.size(), std::vector<bool>(boxes.size()));
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            holds[k][i] = k != i && boxes[k] != boxes[i] && boxes[k].contains(boxes[i]);
    }
    for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical})
        MakeRoom(boxes, needed, gap, holds, axis);
}

std::optional<QSize> LeastGrowth(const std::vector<QRect>& boxes, const std::vector<QRect>& pushed,
                                 const std::vector<QSize>& needed,
                                 const std::vector<Anchors>& anchors, QSize extent) {
    auto fits = [&](QSize growth) {
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            QRect placed = AnchoredRect(boxes[i], pushed[i], needed[i], anchors[i], growth);
            if (End(placed) > extent.width() + growth.width() ||
                placed.top() + placed.height() > extent.height() + growth.height())
                return false;
        }
        return true;
    };
    // Across and down apart: a growth across never moves a box down, nor the other way round.
    QSize growth(0, 0);
    while (!fits(QSize(growth.width(), kMostGrowth))) {
        if (++growth.rwidth() > kMostGrowth)
            return std::nullopt;
    }
    while (!fits(growth)) {
        if (++growth.rheight() > kMostGrowth)
            return std::nullopt;
    }
    return growth;
}

} // namespace fw
