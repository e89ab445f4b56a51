/*
 * Copies schematic items into a detached set, makes new items from that set for a model, and
 * writes the set as text lines. Copies are cloned without a registry, so they use up no driver
 * colour; pasting clones them again, which lets one set be pasted repeatedly. pasteItems changes
 * the model's labels and driver registry at once but returns the items to the caller, who has to
 * commit or discard them.
 */
#include "SchematicClipboard.h"

#include "AutoLabel.h"
#include "SchematicModel.h"

#include <algorithm>
#include <climits>

namespace qb {

ItemCopies copyItems(const std::vector<const SchematicItem*>& items)
{
    ItemCopies out;
    // INT_MAX lets the first copied item set both anchors. The minima are taken separately, so
    // items at (4, 9) and (7, 2) give the anchor (4, 2).
    out.anchorRow = INT_MAX;
    out.anchorCol = INT_MAX;
    for (const SchematicItem* item : items) {
        if (!item || item->kind == ItemKind::Junction)
            continue;
        std::unique_ptr<SchematicItem> copy = item->clone(nullptr);
        copy->selected = false;
        out.anchorRow = std::min(out.anchorRow, copy->row);
        out.anchorCol = std::min(out.anchorCol, copy->col);
        out.items.push_back(std::move(copy));
    }
    if (out.items.empty())
        out.anchorRow = out.anchorCol = 0;
    return out;
}

PastedItems pasteItems(const ItemCopies& copies, SchematicModel& model)
{
    PastedItems out;
    for (const auto& copy : copies.items) {
        std::unique_ptr<SchematicItem> item = copy->clone(&model.driverRegistry);
        if (item->kind == ItemKind::Driver) {
            auto& driver = static_cast<DriverItem&>(*item);
            // Read before the label changes, because the caller gets the old name paired with the
            // new driver.
            const std::string before = driver.name8();
            driver.label = numberedName(driver.label, [&model](const QString& name) {
                return model.labels.count(name) > 0
                    || std::any_of(model.parts.begin(), model.parts.end(),
                                   [&name](const auto& p) { return p->label == name; });
            });
            driver.params.driverName = driver.name8();
            // The registry holds the copy already: the next colour is that of no other driver.
            model.driverRegistry.remove(&driver);
            driver.setColor(model.driverRegistry.nextDriverColor());
            model.driverRegistry.add(&driver);
            model.labels.insert(driver.label);
            out.drivers.emplace_back(before, &driver);
        } else if (isPartKind(item->kind) && item->kind != ItemKind::Source) {
            auto& part = static_cast<PartItem&>(*item);
            const QString label = nextLabel(model.labels, part.kind);
            // When nextLabel gives nothing, the part keeps the label it was copied with.
            if (!label.isEmpty())
                part.label = label;
            model.labels.insert(part.label);
        }
        out.items.push_back(std::move(item));
    }
    return out;
}

QString itemLinesText(const ItemCopies& copies)
{
    QString text;
    for (const auto& item : copies.items) {
        const char letter = kindLetter(item->kind);
        if (letter != '\0')
            text += QString(QLatin1Char(letter)) + QLatin1Char(' ') + QString::fromStdString(item->toLine())
                + QLatin1Char('\n');
    }
    return text;
}

} // namespace qb
