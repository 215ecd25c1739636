#pragma once

// Where the send-status pieces of a bubble take taps: the media slot (the upload ring while
// an attachment uploads, the retry circle once it failed) and the failure notice (its
// reason lines and its actions). The row layout turns them into tap zones whose data is the
// message id; the feed hands them to the main screen.

#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class QFont;
class QPainter;
class QTextLayout;

namespace tolvan {

// What stands in a media slot, centred in the media's box.
struct RanuraDeEnvio {
    std::optional<CirculoDeSubida::Vista> anillo;
    std::optional<BotonReintentarEnvio::Vista> reintento;
    double lado = 40;
    QString id;

    QRectF cuadro(const QRectF& caja) const;
    void pintar(QPainter& p, const QRectF& caja, const TolvanColors& c) const;
    // The tap zone, widened to at least 44 × 44: cut the upload, or retry.
    ZonaDeToque zona(const QRectF& caja) const;
};

// The failure notice's zones, relative to the notice (its text laid out as the reason, a
// line break and the actions joined by three blanks, starting 19 px in and 2 px down): the
// reason lines open the detail; each action of the last line is at least 44 px high.
std::vector<ZonaDeToque> zonasDelAviso(const QTextLayout& layout, const AvisoDeEnvioFallido::Vista& aviso,
                                       const QFont& fuente, const QString& id);

}  // namespace tolvan
