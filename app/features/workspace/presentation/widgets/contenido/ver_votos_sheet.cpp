/*
 * Builds the vote list from the current value of an `EncuestaEnVivo` and rebuilds all of it
 * whenever that holder signals a change. `mostrarVerVotos` creates the holder and the sheet, opens
 * them in a modal layer and waits for it to close. The sheet keeps no copy of the poll:
 * `reconstruir` reads the holder each time, and one `tarjetaDeOpcion` is made per option, in the
 * poll's order.
 */
#include "features/workspace/presentation/widgets/contenido/ver_votos_sheet.h"

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_encuesta.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Builds one option's card from top to bottom: heading row, bar, known voters, then the text on
// unlisted votes. Object names end in the option's or voter's id, so they stay the same across
// rebuilds.
QWidget* tarjetaDeOpcion(const Encuesta& e, const OpcionDeEncuesta& o, const TolvanColors& c, QWidget* parent) {
    auto* t = new TarjetaDeDetalle(c.superficieAlta, c.divisor, 14, parent);
    t->setObjectName(QStringLiteral("votos-opcion-") + o.id);
    // The accent is adjusted against the card's own raised surface, not the sheet's background,
    // because the star and the bar are drawn on it.
    const QColor acento = c.legible(c.acento, c.superficieAlta);
    auto* cabecera = new QHBoxLayout;
    cabecera->setSpacing(0);
    auto* texto = etiquetaDeDetalle(o.text, 14, 600, c.texto, t);
    texto->setWordWrap(true);
    // The stretch of 1 gives the option's text all the spare width, which pushes the star and the
    // summary to the right edge while a long text wraps.
    cabecera->addWidget(texto, 1);
    if (ReglasDeEncuesta::esGanadora(e, o)) {
        auto* estrella = new QLabel(t);
        estrella->setObjectName(QStringLiteral("votos-ganadora-") + o.id);
        estrella->setPixmap(iconoDeContenido(IconoDeContenido::estrella, acento, 18).pixmap(18, 18));
        cabecera->addWidget(estrella);
        cabecera->addSpacing(4);
    }
    auto* resumen = etiquetaDeDetalle(ReglasDeEncuesta::resumenDeOpcion(e, o), 12.5, 400, c.textoSecundario, t);
    resumen->setObjectName(QStringLiteral("votos-resumen-") + o.id);
    cabecera->addWidget(resumen);
    t->columna()->addLayout(cabecera);
    t->columna()->addSpacing(8);
    t->columna()->addWidget(new BarraDeDetalle(ReglasDeEncuesta::fraccion(e, o), c.divisor, acento, t));
    if (!o.voters.isEmpty()) {
        t->columna()->addSpacing(8);
        for (const VotoDeEncuesta& v : o.voters) {
            const QString nombre = v.name.isEmpty() ? QStringLiteral("Sin nombre") : v.name;
            // A time of 0 means none is known, so the row gets an empty label instead of a date in
            // 1970.
            const QString hora = v.votedAtMs ? momentoLabel(v.votedAtMs) : QString();
            t->columna()->addWidget(
                filaDePersona(QStringLiteral("votos-persona-") + v.userId, nombre, v.avatarUrl, hora, t));
        }
    }
    // Independent of the list above: an option can show some voters and also this line, or this
    // line alone when no voter is listed.
    const QString ocultos = ReglasDeEncuesta::textoDeOcultos(o);
    if (!ocultos.isEmpty()) {
        t->columna()->addSpacing(8);
        auto* l = etiquetaDeDetalle(ocultos, 12.5, 400, c.textoSecundario, t);
        l->setObjectName(QStringLiteral("votos-ocultos-") + o.id);
        t->columna()->addWidget(l);
    }
    return t;
}

}  // namespace

VerVotosSheet::VerVotosSheet(EncuestaEnVivo* enVivo, QWidget* parent)
    : QWidget(parent), enVivo_(enVivo), columna_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("ver-votos"));
    // Taking ownership ties the holder's life to the sheet: when the sheet is destroyed, so are
    // the holder and its connections to the controller.
    enVivo_->setParent(this);
    columna_->setSpacing(0);
    connect(enVivo_, &AvisoEnVivo::cambiado, this, &VerVotosSheet::reconstruir);
    // The holder looked its value up when it was built and signals only later changes, so the
    // first content has to be made here.
    reconstruir();
}

void VerVotosSheet::reconstruir() {
    // Everything is removed first, since both branches below add to the same column; without this
    // each change would append a second list.
    vaciarColumna(columna_);
    // Read again on each rebuild, so new widgets take the theme in force at that moment.
    const TolvanColors c = TolvanColorsX::colors(this);
    // A reference into the holder, valid throughout this method because the holder replaces its
    // value before it signals, not while the widgets are being built.
    const auto& valor = enVivo_->valor();
    if (!valor) {
        columna_->setContentsMargins(24, 24, 24, 24);
        auto* l =
            etiquetaDeDetalle(QStringLiteral("Esta encuesta ya no está disponible."), 14, 400, c.textoSecundario, this);
        l->setObjectName(QStringLiteral("votos-no-disponible"));
        l->setWordWrap(true);
        columna_->addWidget(l);
        return;
    }
    const Encuesta& e = *valor;
    // Both branches must set the margins, because the layout survives rebuilds and would otherwise
    // keep the 24 of the "no longer available" text if the poll came back.
    columna_->setContentsMargins(16, 16, 16, 16);
    auto* titulo = etiquetaDeDetalle(QStringLiteral("Votos"), 17, 700, c.texto, this);
    titulo->setAccessibleName(QStringLiteral("Votos"));
    columna_->addWidget(titulo);
    columna_->addSpacing(12);
    auto* pregunta = etiquetaDeDetalle(e.question, 14, 700, c.texto, this);
    pregunta->setWordWrap(true);
    columna_->addWidget(pregunta);
    columna_->addSpacing(4);
    auto* total = etiquetaDeDetalle(ReglasDeEncuesta::textoDeTotal(e.totalVoters), 12.5, 400, c.textoSecundario, this);
    total->setObjectName(QStringLiteral("votos-total"));
    columna_->addWidget(total);
    if (e.hideVoters) {
        columna_->addSpacing(4);
        auto* nota = etiquetaDeDetalle(ReglasDeEncuesta::textoDeVotosOcultos(), 12.5, 400, c.textoSecundario, this);
        nota->setObjectName(QStringLiteral("votos-nota-oculta"));
        nota->setWordWrap(true);
        columna_->addWidget(nota);
    }
    columna_->addSpacing(12);
    for (const OpcionDeEncuesta& o : e.options) {
        columna_->addWidget(tarjetaDeOpcion(e, o, c, this));
        columna_->addSpacing(12);
    }
}

// `controller` is a reference and is used only before the wait. Code added after `co_await` could
// not count on it, since the window may have closed meanwhile.
QCoro::Task<void> mostrarVerVotos(QWidget* context, WorkspaceController& controller, QString chatId,
                                  QString messageId) {
    // Created without a parent; the sheet's constructor adopts it on the next line.
    auto* enVivo = new EncuestaEnVivo(controller, buscarEncuesta(controller, chatId, messageId));
    auto* hoja = new VerVotosSheet(enVivo);
    QPointer<CapaModal> capa = HojaDeDetalle::abrir(context, hoja, QStringLiteral("hoja-ver-votos"));
    // With no layer there is nothing to wait for, so the task completes at once.
    if (!capa) co_return;
    auto resultado = capa->resultado();
    // Only the closing matters here: whatever the layer completes with is dropped.
    co_await resultado;
}

}  // namespace tolvan
