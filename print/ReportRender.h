#pragma once

#include "print/Report.h"

class QPagedPaintDevice;
class QPainter;

namespace Reports {

// Paints one prepared page; the painter's device is a page of the report's size.
void paintPage(QPainter &painter, const Prepared &report, int page);
// Paints every page on a printer or PDF writer (A4 in the report's orientation).
void render(const Prepared &report, QPagedPaintDevice *device);
// Saves the report as PDF; false when the file cannot be written.
bool savePdf(const Prepared &report, const QString &path);

enum class Zoom
{
    PageWidth,
    WholePage
};
// The standard preview (print from it), shown modally through the platform layer.
void preview(const Prepared &report, const QString &caption, Zoom zoom = Zoom::PageWidth);

} // namespace Reports
