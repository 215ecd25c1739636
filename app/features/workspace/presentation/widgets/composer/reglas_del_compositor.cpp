/*
 * Turns plain values into decisions: the caller passes in a key, a text, a line count or a drag
 * offset and acts on the result, and nothing is kept between calls. The length rules share one
 * limit, so a paste cut by pegadoQueCabe() is one that necesitaConfirmarLargo() then flags once it
 * is in the field. Negative or oversized numbers are clamped, not refused.
 */
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"

#include "features/workspace/domain/models/text_helpers.h"

#include <QTextBoundaryFinder>
#include <Qt>

#include <algorithm>

namespace tolvan {

// The order of the tests is the rule. A key-up leaves first, so no later test acts on a release,
// and paste and Enter are settled before the list gets its turn.
AccionDeTecla decidirTecla(const EntradaDeTecla& e) {
    if (e.soltada) return AccionDeTecla::pasar;
    if (e.tecla == Qt::Key_V && e.control && !e.repetida) return AccionDeTecla::buscarImagen;
    // The main Enter key is Key_Return; the keypad's is Key_Enter.
    const bool enter = e.tecla == Qt::Key_Return && !e.teclado;
    // An auto-repeated Enter skips this branch and ends as pasar, with or without the list, so
    // holding the key sends once.
    if (enter && e.desktopMode && !e.shift && !e.repetida) {
        return e.textoEnBlanco ? AccionDeTecla::tragar : AccionDeTecla::enviar;
    }
    if (!e.sugerenciasVisibles) return AccionDeTecla::pasar;
    switch (e.tecla) {
        case Qt::Key_Up:
            return AccionDeTecla::sugerenciaArriba;
        case Qt::Key_Down:
            return AccionDeTecla::sugerenciaAbajo;
        case Qt::Key_Tab:
            return e.repetida ? AccionDeTecla::pasar : AccionDeTecla::elegirSugerencia;
        case Qt::Key_Escape:
            return e.repetida ? AccionDeTecla::pasar : AccionDeTecla::cerrarSugerencias;
        default:
            return AccionDeTecla::pasar;
    }
}

AlturaDelCampo alturaDelCampo(int lineas, int altoDeLinea) {
    const int mostradas = std::clamp(lineas, kLineasMinimas, kLineasMaximas);
    // Nine lines of 20 px show as six: 6 * 20 + 2 * 11 = 142 px. The scroll flag compares the
    // unclamped count, so exactly six lines do not scroll.
    return {mostradas * std::max(altoDeLinea, 0) + 2 * kRellenoVerticalDelCampo, lineas > kLineasMaximas};
}

bool necesitaConfirmarLargo(const QString& texto) { return texto.size() > limiteDeTexto; }

QString pegadoQueCabe(const QString& pegado, qsizetype resto) {
    const qsizetype cabe = std::max<qsizetype>(0, limiteDeTexto - resto);
    if (pegado.size() <= cabe) return pegado;
    // Boundaries before a position depend only on the text before it: a prefix a little
    // longer than the cut holds the same ones (a grapheme is short; 64 units take any).
    const QString cabeza = pegado.left(cabe + 64);
    QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, cabeza);
    limites.setPosition(cabe);
    // With room for 3 units and a paste of two letters plus a 4-unit emoji, position 3 falls
    // inside the emoji: the cut steps back to 2, the next boundary is 6, and 6 units are returned.
    qsizetype corte = limites.isAtBoundary() ? cabe : limites.toPreviousBoundary();
    if (corte < 0) corte = 0;
    limites.setPosition(corte);
    const qsizetype siguiente = limites.toNextBoundary();
    return pegado.left(siguiente > corte ? siguiente : std::min(cabeza.size(), corte + 1));
}

ModoDelBoton modoDelBoton(const QString& texto) {
    return texto.trimmed().isEmpty() ? ModoDelBoton::microfono : ModoDelBoton::enviar;
}

QString etiquetaDelBoton(ModoDelBoton modo, bool grabando) {
    if (modo == ModoDelBoton::enviar) return QStringLiteral("Enviar mensaje");
    return grabando ? QStringLiteral("Enviar nota de voz") : QStringLiteral("Grabar nota de voz");
}

RespuestaAlArrastre respuestaAlArrastre(double dragX, double dragY) {
    RespuestaAlArrastre r;
    // Only leftward travel counts: -40 gives f = 0.5, and -80 or beyond gives 1, where the hint is
    // gone but the waveform stays at 0.35.
    const double f = std::clamp(-std::clamp(dragX, -kUmbralDeArrastre, 0.0) / kUmbralDeArrastre, 0.0, 1.0);
    r.opacidadDeOnda = std::clamp(1 - f, 0.35, 1.0);
    r.opacidadDeCancelar = 1 - f;
    const double u = std::clamp(-dragY, 0.0, kUmbralDeArrastre);
    const double v = u / kUmbralDeArrastre;
    r.opacidadDeCandado = 0.55 + 0.45 * v;
    r.altoDelCandado = 72 + 0.5 * u;
    // Closes once the upward drag passes 68 px (0.85 * 80), before the full threshold.
    r.candadoCerrado = v > 0.85;
    return r;
}

QString _formatChatDuration(int segundos) {
    const int s = std::max(segundos, 0);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString nombreDeImagenAEnviar(const QString& nombre, bool editada, const std::optional<QString>& editadaComo) {
    if (!editada) return nombre;
    if (editadaComo) return *editadaComo;
    // Only the last dot counts: "a.b.jpg" becomes "a.b.png", and a name without a dot just gains
    // the extension.
    const qsizetype punto = nombre.lastIndexOf(QLatin1Char('.'));
    return (punto < 0 ? nombre : nombre.left(punto)) + QStringLiteral(".png");
}

QString textoDeBloqueo(const std::optional<QString>& nombre) {
    const QString quien = nombre && !nombre->isEmpty() ? *nombre : QStringLiteral("esta persona");
    return QStringLiteral("Bloqueaste a ") + quien + QStringLiteral(". No pueden escribirse por acá.");
}

QString autorDeRespuesta(const QString& sender) { return sender.isEmpty() ? QStringLiteral("Respondiendo") : sender; }

}  // namespace tolvan
