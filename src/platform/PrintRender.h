#pragma once

#include "platform/PrintDoc.h"

class QPainter;
class QPrinter;

namespace platform {

// Draws page `page` (from 1) of the document with the painter's origin at the paper's top
// left corner and `unitsPerTwip` painter units to the twip.
void renderPage(QPainter& painter, const PrintDoc& doc, int page, double unitsPerTwip);

// Sends pages `fromPage` to `toPage` (0, 0: all) to the printer as it is set up (a named
// printer, or a PDF file), on the document's paper in its orientation. False when the printer
// could not be started.
bool printDocument(const PrintDoc& doc, QPrinter& printer, int fromPage = 0, int toPage = 0);

// Sends the document to the printer named `printerName` and lays it out on that printer's paper
// as installed, its margins where the printer cannot print. A printer that is not installed, or
// reports no paper, leaves the document on A4 with one-inch margins: the clerk picks a printer
// when printing, and any office printer takes A4.
void selectPrinter(PrintDoc& doc, const QString& printerName);

// The whole document as a PDF file.
bool saveDocumentPdf(const PrintDoc& doc, const QString& path);

} // namespace platform
