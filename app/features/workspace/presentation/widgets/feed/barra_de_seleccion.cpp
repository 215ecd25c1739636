/*
 * Builds the bar shown while messages are selected and the texts and questions that go with it.
 * The constructor creates every button once and connects its click to a signal; from then on
 * setConfiguracion only shows, hides, relabels and recolours them, so the bar holds no selection
 * of its own. Choosing what an action means is left to whoever receives the signal. The free
 * functions below do not touch the bar: one joins messages into clipboard text, and two are
 * coroutines that ask before deleting and resume with the answer.
 */
#include "features/workspace/presentation/widgets/feed/barra_de_seleccion.h"

#include "core/ui/controles/iconos_de_acciones.h"
#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/flor_destacado.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace tolvan {

// The order of the calls here is the order on screen, left to right: exit, count, reply, edit,
// highlight, delete, copy, forward, more, then the window gap. Moving a block moves its button.
BarraDeSeleccion::BarraDeSeleccion(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("barra-seleccion"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 0, 4, 0);
    fila->setSpacing(0);
    // A button of the bar; without an icon name it draws an icon of its own.
    auto boton = [this, fila](std::optional<NombreDeIcono> nombre, const QString& clave, const QString& etiqueta) {
        QToolButton* b =
            nombre ? piezas::botonDeIcono(*nombre, clave, etiqueta, this) : piezas::botonRedondo(clave, etiqueta, this);
        b->setMinimumSize(48, 48);
        fila->addWidget(b);
        return b;
    };
    QToolButton* salir =
        boton(NombreDeIcono("arrow_back"), QStringLiteral("seleccion-salir"), QStringLiteral("Salir de la selección"));
    // The exit button is kept in no field because setConfiguracion never changes or hides it.
    connect(salir, &QToolButton::clicked, this, &BarraDeSeleccion::alSalir);
    fila->addSpacing(4);
    cantidad_ = piezas::etiqueta(QStringLiteral("0"), 17, this, 700);
    cantidad_->setObjectName(QStringLiteral("seleccion-cantidad"));
    QFont f = cantidad_->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    cantidad_->setFont(f);
    // The stretch of 1 makes the count take the spare width, which pushes the action buttons to
    // the right edge. Hidden buttons take no room, so the ones still offered close up there.
    fila->addWidget(cantidad_, 1);
    responder_ = boton(NombreDeIcono("reply"), QStringLiteral("seleccion-responder"), QStringLiteral("Responder"));
    connect(responder_, &QToolButton::clicked, this, &BarraDeSeleccion::alResponder);
    editar_ = boton(NombreDeIcono("edit"), QStringLiteral("seleccion-editar"), QStringLiteral("Editar"));
    connect(editar_, &QToolButton::clicked, this, &BarraDeSeleccion::alEditar);
    destacar_ = boton(std::nullopt, QStringLiteral("seleccion-destacar"), QStringLiteral("Destacar"));
    // This layout belongs to the button itself, not to the bar, and keeps the flower centred
    // inside it.
    auto* centro = new QHBoxLayout(destacar_);
    centro->setContentsMargins(0, 0, 0, 0);
    flor_ = new FlorDestacado(destacar_, 22);
    // The flower covers part of the button; without this attribute a press on it would land on the
    // flower and the button would not be clicked.
    flor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    centro->addWidget(flor_, 0, Qt::AlignCenter);
    connect(destacar_, &QToolButton::clicked, this, &BarraDeSeleccion::alDestacar);
    // Delete and copy draw icons of their own (in the theme's colours; see setConfiguracion).
    eliminar_ = boton(std::nullopt, QStringLiteral("seleccion-eliminar"), QStringLiteral("Eliminar"));
    eliminar_->setIconSize(QSize(22, 22));
    connect(eliminar_, &QToolButton::clicked, this, &BarraDeSeleccion::alEliminar);
    copiar_ = boton(std::nullopt, QStringLiteral("seleccion-copiar"), QStringLiteral("Copiar"));
    copiar_->setIconSize(QSize(22, 22));
    connect(copiar_, &QToolButton::clicked, this, &BarraDeSeleccion::alCopiar);
    reenviar_ = boton(NombreDeIcono("forward"), QStringLiteral("seleccion-reenviar"), QStringLiteral("Reenviar"));
    connect(reenviar_, &QToolButton::clicked, this, &BarraDeSeleccion::alReenviar);
    mas_ = boton(NombreDeIcono("more_vert"), QStringLiteral("seleccion-mas"), QStringLiteral("Más opciones"));
    // The rectangle is worked out at the click, not when connecting, because the button moves as
    // other actions are shown or hidden and as the window moves.
    connect(mas_, &QToolButton::clicked, this,
            [this] { Q_EMIT alMas(QRect(mas_->mapToGlobal(QPoint(0, 0)), mas_->size())); });
    fila->addSpacing(4);
    // Desktop form: room for the window's caption buttons.
    huecoDeVentana_ = new QWidget(this);
    huecoDeVentana_->setObjectName(QStringLiteral("seleccion-hueco-de-ventana"));
    // The height equals altoDe(false), so the gap fills the desktop form; setConfiguracion hides
    // it in the narrow form, where the bar is only 56 high.
    huecoDeVentana_->setFixedSize(138, 60);
    fila->addWidget(huecoDeVentana_);
    setConfiguracion(Configuracion{});
    configuracion_.cantidad = -1;  // the first real configuration always applies
}

void BarraDeSeleccion::setConfiguracion(const Configuracion& c) {
    if (c == configuracion_) return;
    // Must be compared before the next line overwrites the old configuration; the announcement at
    // the end depends on it.
    const bool otraCantidad = c.cantidad != configuracion_.cantidad;
    configuracion_ = c;
    setFixedHeight(altoDe(c.enTelefono));
    cantidad_->setText(QString::number(c.cantidad));
    cantidad_->setAccessibleName(etiquetaDe(c.cantidad));
    responder_->setVisible(c.responder);
    editar_->setVisible(c.editar);
    destacar_->setVisible(c.destacar);
    // Tooltip, accessible name and flower follow the same flag and must change together. The
    // signal is the same in both cases and carries no argument, so the receiver works out whether
    // to add or remove the highlight.
    const QString destacar = c.todosDestacados ? QStringLiteral("Quitar destacado") : QStringLiteral("Destacar");
    destacar_->setToolTip(destacar);
    destacar_->setAccessibleName(destacar);
    flor_->setRellena(c.todosDestacados);
    eliminar_->setVisible(true);
    copiar_->setVisible(c.copiar);
    reenviar_->setVisible(c.reenviar);
    mas_->setVisible(c.mas);
    huecoDeVentana_->setVisible(!c.enTelefono);
    const TolvanColors colores = TolvanColorsX::colors(this);
    piezas::colorearTexto(cantidad_, colores.texto);
    // These icons are made with the colour already in them, so they are made again here from the
    // current theme.
    eliminar_->setIcon(iconoDeAccion(IconoDeAccion::eliminar, 22, colores.peligro));
    copiar_->setIcon(iconoDeAccion(IconoDeAccion::copiar, 22, colores.texto));
    // Readers hear the new count (the count is a live region).
    if (otraCantidad && QAccessible::isActive()) {
        // Sent after setAccessibleName above, so a reader that asks for the name on this event
        // gets the new count.
        QAccessibleEvent evento(cantidad_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&evento);
    }
}

// Only 1 takes the singular: 0 gives "0 mensajes seleccionados".
QString BarraDeSeleccion::etiquetaDe(int cantidad) {
    if (cantidad == 1) return QStringLiteral("1 mensaje seleccionado");
    return QString::number(cantidad) + QStringLiteral(" mensajes seleccionados");
}

void BarraDeSeleccion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvanColors c = TolvanColorsX::colors(this);
    p.fillRect(rect(), c.superficie);
    p.setPen(QPen(c.divisor, 0.8));
    // The pen is centred on the line, so a 0.8 stroke placed 0.4 above the bottom stays wholly
    // inside the bar: at height 60 it is centred on 59.6 and covers 59.2 to 60.
    p.drawLine(QPointF(0, height() - 0.4), QPointF(width(), height() - 0.4));
}

QString textoParaCopiar(const std::vector<MensajeParaCopiar>& mensajes) {
    // A single message is copied bare, without time or sender. An empty list falls through to the
    // join and gives an empty string.
    if (mensajes.size() == 1) return mensajes.front().text;
    QStringList lineas;
    for (const MensajeParaCopiar& m : mensajes) {
        // Time and sender are trimmed so that one made of blanks counts as empty; the message text
        // is kept untouched, line feeds included.
        const QString hora = m.time.trimmed(), autor = m.sender.trimmed();
        QStringList prefijo;
        if (!hora.isEmpty()) prefijo << QStringLiteral("[") + hora + QStringLiteral("]");
        if (!autor.isEmpty()) prefijo << autor + QStringLiteral(":");
        // With time "10:05", sender "Ana" and text "Hola" the line is "[10:05] Ana: Hola"; without
        // the sender it is "[10:05] Hola", and without both just "Hola", with no leading space.
        const QString p = prefijo.join(QLatin1Char(' '));
        lineas << (p.isEmpty() ? m.text : p + QLatin1Char(' ') + m.text);
    }
    return lineas.join(QLatin1Char('\n'));
}

QCoro::Task<std::optional<QString>> mostrarEliminarVarios(QWidget* contexto, int cantidad, int noEnviados,
                                                          bool paraTodos) {
    const TolvanColors c = TolvanColorsX::colors(contexto);
    // The selection's delete asks this for one sent message too.
    const QString titulo = cantidad == 1 ? QStringLiteral("¿Eliminar el mensaje?")
                                         : QStringLiteral("¿Eliminar %1 mensajes?").arg(cantidad);
    // Stays empty when noEnviados is 0. It speaks of the unsent part only, while the title counts
    // the whole selection: 3 messages with 1 unsent ask about 3 and explain the one.
    QString texto;
    if (noEnviados == 1)
        texto = QStringLiteral("El que no se envió se borra solo de este dispositivo.");
    else if (noEnviados > 1)
        texto = QStringLiteral("Los %1 que no se enviaron se borran solo de este dispositivo.").arg(noEnviados);
    // The third value of each button is the answer it stands for: "all", "me", or an empty
    // QVariant for cancel. Callers compare these strings, so they must not be translated with the
    // labels.
    std::vector<BotonDeAlerta> botones;
    if (paraTodos)
        botones.push_back({QStringLiteral("Eliminar para todos"), QStringLiteral("eliminar-varios-todos"),
                           QStringLiteral("all"), false, c.peligro, false});
    botones.push_back({QStringLiteral("Eliminar para mí"), QStringLiteral("eliminar-varios-mi"), QStringLiteral("me"),
                       false, c.peligro, false});
    botones.push_back({QStringLiteral("Cancelar"), QStringLiteral("eliminar-varios-cancelar"), QVariant(), false,
                       c.textoSecundario, true});
    auto pregunta = mostrarAlerta(contexto, QStringLiteral("eliminar-varios"), titulo, texto, std::move(botones));
    const QVariant valor = co_await pregunta;
    // Cancel's empty QVariant ends here as no answer, so a caller must test the optional before
    // deleting anything.
    if (!valor.isValid() || valor.toString().isEmpty()) co_return std::nullopt;
    co_return valor.toString();
}

// For selections made up of unsent messages: they exist on this device alone, so there is no
// choice between deleting for everyone and for oneself, and a plain yes or no is enough.
QCoro::Task<bool> confirmarDescartarNoEnviados(QWidget* contexto, int cantidad) {
    const QString titulo = cantidad == 1 ? QStringLiteral("¿Eliminar el mensaje?")
                                         : QStringLiteral("¿Eliminar %1 mensajes?").arg(cantidad);
    const QString texto = cantidad == 1 ? QStringLiteral("No se envió: se borra solo de este dispositivo.")
                                        : QStringLiteral("No se enviaron: se borran solo de este dispositivo.");
    OpcionesDeConfirmacion opciones;
    opciones.claveConfirmar = QStringLiteral("descartar-no-enviados-eliminar");
    // Marks the confirmation as a destructive one in the shared dialog.
    opciones.destructiva = true;
    auto pregunta = confirmarAdaptativo(contexto, QStringLiteral("Eliminar"), texto, titulo, opciones);
    const bool si = co_await pregunta;
    co_return si;
}

}  // namespace tolvan
