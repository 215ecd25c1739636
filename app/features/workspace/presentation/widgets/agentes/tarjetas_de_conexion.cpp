/*
 * Builds the three cards that lead a user from a new grant to a connected agent: a link with its
 * steps, an expiring code, and a key with the address it goes with. Each wraps a bordered frame in
 * a layout without margins and fills the frame's column from top to bottom through the small
 * helpers. The link and key cards are fixed once built. The code card changes afterwards: its
 * countdown moves only when it is told to update, and it asks for the exchange with a signal and
 * is told the progress from outside.
 */
#include "features/workspace/presentation/widgets/agentes/tarjetas_de_conexion.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/tarjeta_de_link.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The layout is installed on the card, which then owns it. The three cards take their inner
// margins and spacing from here, so a change shows in each of them.
QVBoxLayout* columnaDe(QWidget* tarjeta) {
    auto* col = new QVBoxLayout(tarjeta);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);
    return col;
}

// The returned layout has no parent yet: the caller must add it to a column, which takes
// ownership. The icon and label already belong to `padre`, which should be the widget that column
// lays out.
QHBoxLayout* listo(const QString& texto, QWidget* padre) {
    auto* fila = new QHBoxLayout;
    fila->setSpacing(8);
    fila->addWidget(
        agentes::icono(NombreDeIcono("check_circle"), agentes::colorDe(agentes::Tinta::exito, padre), 22, padre), 0,
        Qt::AlignTop);
    fila->addWidget(agentes::texto(texto, 15, padre, 700), 1);
    return fila;
}

// Both steps share one label, joined by a line break, so the column's spacing of 10 falls between
// title and steps but not between the steps.
void pasos(QVBoxLayout* col, const QString& titulo, const QString& uno, const QString& dos, QWidget* padre) {
    col->addWidget(agentes::texto(titulo, 13, padre, 700));
    col->addWidget(agentes::texto(uno + QStringLiteral("\n") + dos, 13, padre, 400, agentes::Tinta::secundario));
}

}  // namespace

// ---- The link created ----

TarjetaDeLinkCreado::TarjetaDeLinkCreado(const LinkDeAgente& link, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tarjeta-link"));
    // Without outer margins the bordered frame fills the whole widget; the padding comes from
    // columnaDe, inside the border.
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* marco = new TarjetaConBorde(this);
    fuera->addWidget(marco);
    QVBoxLayout* col = columnaDe(marco);
    col->addLayout(listo(QStringLiteral("«") + link.acceso.etiqueta + QStringLiteral("» está listo"), marco));
    col->addWidget(agentes::texto(QStringLiteral("Copiá el link y pegalo en tu asistente."), 13, marco));
    col->addWidget(new TarjetaDeLink(link.link, marco));
    col->addWidget(agentes::divisor(marco));
    pasos(col, QStringLiteral("En Claude"),
          QStringLiteral("1. Entrá a Configuración → Conectores → Agregar conector personalizado."),
          QStringLiteral("2. Ponele un nombre, pegá el link y tocá Agregar."), marco);
    pasos(col, QStringLiteral("En ChatGPT"), QStringLiteral("1. Entrá a Configuración → Aplicaciones → Crear."),
          QStringLiteral("2. Pegá el link, elegí «Sin autenticación» y guardá."), marco);
    auto* guia =
        agentes::botonDeGuia(QStringLiteral("Ver la guía paso a paso"), QStringLiteral("guia-conectar"), marco);
    col->addWidget(guia, 0, Qt::AlignLeft);
}

// ---- The code ----

TarjetaDeCodigo::TarjetaDeCodigo(const CodigoDeAgente& codigo, Clock& reloj, QWidget* parent)
    : QWidget(parent), codigo_(codigo), reloj_(reloj) {
    setObjectName(QStringLiteral("tarjeta-codigo"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* marco = new TarjetaConBorde(this);
    fuera->addWidget(marco);
    QVBoxLayout* col = columnaDe(marco);
    col->addWidget(
        agentes::texto(QStringLiteral("Código para «") + codigo.acceso.etiqueta + QStringLiteral("»"), 14, marco, 700));
    // Size, letter spacing and weight are set once here. Ink and strike-out are left to
    // actualizar, since they change on expiry.
    texto_ = new QLabel(codigo.codigo, marco);
    texto_->setObjectName(QStringLiteral("codigo-agente"));
    texto_->setAlignment(Qt::AlignCenter);
    texto_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    texto_->setWordWrap(true);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    // If the named family is not installed, the hint steers Qt's font matching towards another
    // monospaced face.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(30);
    mono.setBold(true);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    texto_->setFont(mono);
    col->addWidget(texto_);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(6);
    // Left empty on purpose: actualizar picks the icon and its ink. The fixed size matches the 18
    // × 18 pixmap set there, so swapping icons does not shift the row.
    reloj_icono_ = new QLabel(marco);
    reloj_icono_->setFixedSize(18, 18);
    fila->addWidget(reloj_icono_);
    cuenta_ = new QLabel(marco);
    cuenta_->setObjectName(QStringLiteral("cuenta-regresiva"));
    QFont cifras = cuenta_->font();
    cifras.setPixelSize(13);
    // The default face draws its digits all one width, so the countdown does not dance.
    cuenta_->setFont(cifras);
    fila->addWidget(cuenta_, 1);
    copiar_ =
        agentes::botonConIcono(QStringLiteral("Copiar"), QStringLiteral("copiar-codigo"), QStringLiteral("texto"),
                               NombreDeIcono("content_copy"), agentes::colorDe(agentes::Tinta::acento, parent), marco);
    // The lambda reads the member codigo_, not the constructor's reference, which may be gone by
    // the time of a click. Passing `this` as context ends the connection with the card.
    connect(copiar_, &QPushButton::clicked, this, [this] {
        agentes::copiarAlPortapapeles(codigo_.codigo);
        agentes::avisar(this, QStringLiteral("Código copiado"));
    });
    fila->addWidget(copiar_);
    col->addLayout(fila);
    // The wording follows the grant's write permission as it was at construction; actualizar does
    // not revisit it.
    col->addWidget(agentes::texto(
        codigo.acceso.puedeEscribir()
            ? QStringLiteral(
                  "Pegalo en tu agente (Claude Code u otro con el MCP de Tolvan). Va a poder LEER tu tablero y "
                  "también crear, mover y cerrar tareas, firmadas con su nombre. Los chats los lee solo si se "
                  "los elegís después.")
            : QStringLiteral(
                  "Pegalo en tu agente (Claude Code u otro con el MCP de Tolvan). Va a poder LEER tu tablero: "
                  "tus grupos y tareas. Los chats los lee solo si se los elegís después."),
        13, marco, 400, agentes::Tinta::secundario));
    // Divider, explanation and button share this container so that actualizar can hide them in one
    // step when the code expires.
    sinInstalar_ = new QWidget(marco);
    auto* sin = new QVBoxLayout(sinInstalar_);
    sin->setContentsMargins(0, 0, 0, 0);
    sin->setSpacing(10);
    sin->addWidget(agentes::divisor(sinInstalar_));
    sin->addWidget(agentes::texto(QStringLiteral("¿Tu agente no tiene el MCP de Tolvan instalado? Si es Claude Code, "
                                                 "Cursor u otro que acepte una llave, conectalo por internet sin "
                                                 "instalar nada."),
                                  13, sinInstalar_));
    usar_ = agentes::botonConIcono(QStringLiteral("Usar sin instalar nada"), QStringLiteral("usar-sin-instalar"),
                                   QStringLiteral("contorno"), NombreDeIcono("cloud"),
                                   agentes::colorDe(agentes::Tinta::texto, parent), sinInstalar_);
    // The click is passed on as the card's own signal. The card does not exchange the code itself;
    // whoever listens does, and reports progress through setCanjeando.
    connect(usar_, &QPushButton::clicked, this, &TarjetaDeCodigo::usarSinInstalar);
    sin->addWidget(usar_);
    col->addWidget(sinInstalar_);
    // This has to stay last: it uses the labels, the copy button and the container created above,
    // and gives them their first state.
    actualizar();
}

QString TarjetaDeCodigo::cuentaRegresivaMostrada() const { return cuenta_->text(); }

// Nothing in the card repeats this call, so the countdown advances only when it is called from
// outside. The time left is worked out afresh from the clock on each call, so late or skipped
// calls do not add up to an error.
void TarjetaDeCodigo::actualizar() {
    const int64_t restante = restanteMs(codigo_.venceEn, reloj_.now());
    // Expiry means exactly zero: 1 ms left is still valid. The test therefore needs restanteMs to
    // stop at 0, because a negative result would count as valid.
    vencido_ = restante == 0;
    cuenta_->setText(cuentaRegresiva(restante));
    const QColor tinta = agentes::colorDe(vencido_ ? agentes::Tinta::peligro : agentes::Tinta::secundario, this);
    piezas::colorearTexto(cuenta_, tinta);
    reloj_icono_->setPixmap(
        tolvan::icono(vencido_ ? NombreDeIcono("timer_off") : NombreDeIcono("schedule"), tinta).pixmap(18, 18));
    // Changing a copy of the current font keeps the face, size and spacing set in the constructor;
    // only the strike-out differs.
    QFont f = texto_->font();
    f.setStrikeOut(vencido_);
    texto_->setFont(f);
    piezas::colorearTexto(texto_,
                          agentes::colorDe(vencido_ ? agentes::Tinta::secundario : agentes::Tinta::texto, this));
    copiar_->setEnabled(!vencido_);
    sinInstalar_->setVisible(!vencido_);
}

// Touches only the button, while actualizar shows or hides the container around it, so a tick
// during an exchange does not undo the busy state. Each call with true needs a later one with
// false to make the button usable again.
void TarjetaDeCodigo::setCanjeando(bool canjeando) {
    usar_->setEnabled(!canjeando);
    // An empty QIcon removes the cloud while busy. No copy of the icon is kept, so it is drawn
    // again in the theme's current ink afterwards.
    usar_->setIcon(canjeando ? QIcon()
                             : tolvan::icono(NombreDeIcono("cloud"), agentes::colorDe(agentes::Tinta::texto, this)));
    usar_->setText(canjeando ? QStringLiteral("Conectando…") : QStringLiteral("Usar sin instalar nada"));
}

// ---- The key ----

TarjetaDeLlave::TarjetaDeLlave(const AccesoDelegado& acceso, const QString& llave, QWidget* parent)
    : QWidget(parent), comando_(comandoClaudeCode(agentes::direccionMcp(), llave)) {
    // By this point comando_ is already decided in the initialiser list, from the endpoint address
    // and the key; the rest of the constructor only shows it.
    setObjectName(QStringLiteral("tarjeta-llave"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* marco = new TarjetaConBorde(this);
    fuera->addWidget(marco);
    QVBoxLayout* col = columnaDe(marco);
    col->addLayout(listo(QStringLiteral("«") + acceso.etiqueta + QStringLiteral("» listo para conectar"), marco));
    // The verb follows the permission: a grant that can write reads "ve y cambia tu tablero", a
    // read-only one "ve tu tablero".
    col->addWidget(
        agentes::texto(QStringLiteral("Esta llave se muestra solo ahora. Guardala como una contraseña: quien "
                                      "la tenga ") +
                           (acceso.puedeEscribir() ? QStringLiteral("ve y cambia") : QStringLiteral("ve")) +
                           QStringLiteral(" tu tablero hasta que lo desconectes."),
                       13, marco, 600, agentes::Tinta::advertencia));
    // A key that could end the quoted header and run something else gives no command.
    if (comando_)
        col->addWidget(new CampoParaCopiar(QStringLiteral("Claude Code: pegá esto en la terminal"), *comando_,
                                           QStringLiteral("Comando copiado"), QStringLiteral("copiar-comando"), marco));
    // These instructions, the address and the key appear whether or not there is a command, so an
    // agent can still be set up by hand.
    col->addWidget(
        agentes::texto(QStringLiteral("Otro agente (Cursor, VS Code, etc.): agregá un servidor MCP por HTTP "
                                      "con esta dirección y la llave en el header \"Authorization: Bearer\"."),
                       13, marco, 400, agentes::Tinta::secundario));
    col->addWidget(new CampoParaCopiar(QStringLiteral("Dirección"), agentes::direccionMcp(),
                                       QStringLiteral("Dirección copiada"), QStringLiteral("copiar-url"), marco));
    col->addWidget(new CampoParaCopiar(QStringLiteral("Llave"), llave, QStringLiteral("Llave copiada"),
                                       QStringLiteral("copiar-llave"), marco));
}

}  // namespace tolvan
