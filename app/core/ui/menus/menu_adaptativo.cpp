/*
 * Runs menus, confirmations and action lists as coroutines over a modal layer. Each one fills in
 * the layer's options, opens it with a builder for the card's content and suspends on `resultado`
 * until the layer closes. The content ends the wait by calling `cerrar` with a value. A dismissal
 * gives an invalid QVariant instead, which the menu passes on, the confirmation turns into false
 * and the action list into nullopt. After the wait no widget is touched, since the layer or its
 * window may be gone by then.
 */
#include "core/ui/menus/menu_adaptativo.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A row of the action sheet: icon and label, the whole row clickable.
QPushButton* filaDeAccion(QWidget* parent, const AccionAdaptativa& accion, const QString& clave,
                          const FilasDeAcciones& filas) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    const QColor tinta = accion.accionDestructiva ? c.peligro : c.texto;
    const QColor icono = accion.accionDestructiva ? c.peligro : c.acento;
    auto* fila = new QPushButton(accion.rotuloDeAccion, parent);
    fila->setObjectName(clave);
    fila->setAccessibleName(accion.rotuloDeAccion);
    fila->setMinimumHeight(filas.alto);
    fila->setCursor(Qt::PointingHandCursor);
    if (!accion.iconoDeAccion.isNull()) {
        QPixmap pix = accion.iconoDeAccion.pixmap(QSize(24, 24), fila->devicePixelRatioF());
        QPainter p(&pix);
        // SourceIn keeps the icon's alpha and replaces its colours, so the fill tints the drawing
        // and leaves its surroundings transparent.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The rectangle counts device pixels while the painter works in logical ones, so at a
        // ratio of 2 the fill overshoots and still covers the whole icon.
        p.fillRect(pix.rect(), icono);
        p.end();
        fila->setIcon(QIcon(pix));
        fila->setIconSize(QSize(24, 24));
    }
    // The call with two strings fills %1 and %2 together, which leaves %3 for the indent. HexArgb
    // carries the colours' alpha into the style sheet.
    fila->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 %3px; border: none;"
                                       " background: transparent; color: %1; font-size: 15px; }"
                                       "QPushButton:hover, QPushButton:focus { background: %2; }")
                            .arg(tinta.name(QColor::HexArgb), c.superficieAlta.name(QColor::HexArgb))
                            .arg(filas.sangria));
    return fila;
}

}  // namespace

std::optional<QRectF> rectDe(const QWidget* ancla, const QWidget* context) {
    if (!ancla || !context || !ancla->isVisible() || ancla->size().isEmpty()) return std::nullopt;
    const QWidget* ventana = context->window();
    // `mapTo` needs the window to be an ancestor of the anchor, which this check ensures.
    if (ancla->window() != ventana) return std::nullopt;
    const QPoint origen = ancla->mapTo(ventana, QPoint(0, 0));
    return QRectF(origen, QSizeF(ancla->size()));
}

QCoro::Task<QVariant> mostrarMenuAdaptativo(QWidget* context, CapaModal::Constructor contenido, double ancho,
                                            OpcionesDeMenuAdaptativo opciones) {
    CapaModal::Opciones o;
    o.ancho = ancho;
    // The form is chosen once, from the window's width at this moment; an open menu does not
    // switch form when the window is resized.
    if (!opciones.anclarSiempre && !AppBreakpoints::isDesktop(context->window()->width())) {
        o.forma = CapaModal::Forma::hoja;
        o.fondo = opciones.backgroundColor;
        o.altoCompleto = opciones.isScrollControlled;
        o.asa = opciones.showDragHandle;
        o.clave = QStringLiteral("hoja-inferior");
    } else {
        o.forma = CapaModal::Forma::anclado;
        // Stays in window coordinates: `abrir` itself shifts it when the layer's host is not the
        // window.
        o.ancla = rectDe(opciones.ancla, context);
        o.alto = opciones.alto;
        // With alpha 0 the layer skips painting its barrier, yet a click outside the card still
        // dismisses the menu.
        o.barrera = Qt::transparent;
        o.clave = QStringLiteral("menu-anclado");
    }
    CapaModal* capa = CapaModal::abrir(context, std::move(o), contenido);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    co_return valor;
}

QCoro::Task<bool> confirmarAdaptativo(QWidget* context, QString confirmar, QString texto, QString titulo,
                                      OpcionesDeConfirmacion opciones) {
    const TolvanColors c = TolvanColorsX::colors(context);
    BotonDeAlerta cancelar;
    cancelar.texto = QStringLiteral("Cancelar");
    cancelar.clave = QStringLiteral("confirmar-cancelar");
    cancelar.valor = false;
    BotonDeAlerta si;
    si.texto = confirmar;
    si.clave = opciones.claveConfirmar;
    si.valor = true;
    si.relleno = true;
    if (opciones.destructiva) si.color = c.peligro;
    si.foco = !opciones.destructiva;
    const std::vector<BotonDeAlerta> botones = {cancelar, si};
    CapaModal::Opciones o;
    o.clave = QStringLiteral("confirmacion");
    o.ancho = 400;
    auto constructor = [titulo, texto, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, texto, botones);
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Cancel closes with a valid false and a dismissal with an invalid value; both end as false.
    co_return valor.isValid() && valor.toBool();
}

QCoro::Task<std::optional<QVariant>> elegirAccionAdaptativa(QWidget* context, std::vector<AccionAdaptativa> acciones,
                                                            QString titulo, QStringList claves,
                                                            FilasDeAcciones filas) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("hoja-de-acciones");
    auto constructor = [acciones, titulo, claves, filas](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(0, titulo.isEmpty() ? 8 : 0, 0, 8);
        v->setSpacing(0);
        if (!titulo.isEmpty()) {
            auto* t = new QLabel(titulo, cuerpo);
            t->setObjectName(QStringLiteral("acciones-titulo"));
            QFont f = t->font();
            f.setPixelSize(17);
            f.setWeight(QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
            t->setFont(f);
            t->setContentsMargins(20, 16, 20, 8);
            v->addWidget(t);
        }
        for (size_t i = 0; i < acciones.size(); ++i) {
            const int indice = static_cast<int>(i);
            // With the keys "abrir" and "" for three actions, the rows are named "abrir",
            // "accion-1" and "accion-2".
            const QString clave = indice < claves.size() && !claves[indice].isEmpty()
                                      ? claves[indice]
                                      : QStringLiteral("accion-") + QString::number(indice);
            QPushButton* fila = filaDeAccion(cuerpo, acciones[i], clave, filas);
            QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, indice] {
                // Closes with the row's index, not its value, so a chosen action whose value is an
                // invalid QVariant still differs from a dismissal.
                if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(indice);
            });
            v->addWidget(fila);
        }
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    if (!valor.isValid()) co_return std::nullopt;
    const int indice = valor.toInt();
    // Guards the lookup below: with three actions only 0 to 2 pass.
    if (indice < 0 || indice >= static_cast<int>(acciones.size())) co_return std::nullopt;
    // The list is the coroutine's own copy, taken by value, so it is still there after the wait.
    co_return acciones[static_cast<size_t>(indice)].valorDeAccion;
}

}  // namespace tolvan
