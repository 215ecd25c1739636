/*
 * Leads the user from a chat name to an access link, shown as text or as a QR code. The flow asks
 * for the name in a dialog, has the link created through the controller and opens a sheet with it;
 * each step waits for the one before, and a missing result ends the chain, with a toast only when
 * the link could not be made. The window and the controller may disappear during the waits, so the
 * flow holds them through QPointers and tests what it still needs after resuming. In the sheet, a
 * single URL string feeds the label, the tooltip, the clipboard and the QR code.
 */
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/signin/codigo_qr.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/fuente_de_agentes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// Fractional sizes are rounded to whole pixels, so 12.5 becomes 13. Wrapping is on for each label
// made here; a caller that needs a single line turns it off afterwards.
QLabel* textoDeAcceso(const QString& texto, double px, QWidget* padre, bool secundaria = false, bool negrita = false) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(qRound(px));
    if (negrita) f.setWeight(QFont::Bold);
    l->setFont(f);
    l->setWordWrap(true);
    if (secundaria) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

QPushButton* botonDeAcceso(const QString& texto, const QString& clave, const QString& estilo, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(clave);
    b->setAccessibleName(texto);
    b->setProperty("estilo", estilo);
    b->setMinimumHeight(44);
    return b;
}

// A label that acts when clicked (the sheet's "Ver QR" / "Ver link").
class TextoTocable : public QLabel {
public:
    TextoTocable(std::function<void()> alTocar, QWidget* padre) : QLabel(padre), alTocar_(std::move(alTocar)) {
        setCursor(Qt::PointingHandCursor);
        // A QLabel takes no keyboard focus by default; without this policy keyPressEvent would not
        // be reached by tabbing or clicking.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && alTocar_) alTocar_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // A handled key returns without calling the base class, so it stays accepted and does not
        // travel on to the parent. Other keys, and these two when there is no callback, go to
        // QLabel as usual.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Space) && alTocar_) {
            alTocar_();
            return;
        }
        QLabel::keyPressEvent(e);
    }

private:
    std::function<void()> alTocar_;
};

}  // namespace

// ---- Generated-link sheet ----

QString HojaDeLinkGenerado::explicacion(const std::optional<QString>& chatName) {
    // With the name "Ventas" the result is "Al usarlo, se abrirá el chat «Ventas». " followed by
    // the short sentence; without a name the short sentence stands alone. The fixed part is added
    // after arg(), so the name is the only text substituted.
    const QString resto = QStringLiteral("Dáselo al agente/extremo que quieras conectar.");
    if (!chatName) return resto;
    return QStringLiteral("Al usarlo, se abrirá el chat «%1». ").arg(*chatName) + resto;
}

// A link without a claim URL leaves url_ empty. The two pages of vista_ and the switch label have
// to exist before the closing ponerQr(false), which uses all of them.
HojaDeLinkGenerado::HojaDeLinkGenerado(const EnlaceDeAcceso& link, QWidget* parent)
    : QWidget(parent), url_(link.claimUrl.value_or(QString())) {
    setObjectName(QStringLiteral("link-generado"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 12, 24, 20);
    columna->setSpacing(10);
    columna->addWidget(textoDeAcceso(QStringLiteral("Link de acceso"), 18, this, false, true));
    auto* texto = textoDeAcceso(explicacion(link.chatName), 13, this, true);
    texto->setObjectName(QStringLiteral("link-generado-texto"));
    columna->addWidget(texto);

    // The order in which pages are added matters: ponerQr expects the URL box at index 0 and the
    // QR code at index 1.
    vista_ = new QStackedWidget(this);
    auto* caja = new QWidget(vista_);
    caja->setObjectName(QStringLiteral("link-generado-url"));
    auto* fila = new QHBoxLayout(caja);
    fila->setContentsMargins(12, 4, 4, 4);
    auto* url = new QLabel(caja);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(11.5);
    url->setFont(mono);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    url->setMinimumWidth(0);
    // With an ignored width hint and no minimum width, the length of the URL cannot push the box
    // wider.
    url->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Only the visible text is cut, at 300 px measured in the label's own font. The tooltip and
    // the copy button work from the full url_.
    url->setText(QFontMetrics(mono).elidedText(url_, Qt::ElideRight, 300));
    url->setToolTip(url_);
    fila->addWidget(url, 1);
    copiar_ = new QToolButton(caja);
    copiar_->setObjectName(QStringLiteral("link-generado-copiar"));
    copiar_->setIcon(icono("content_copy", RanuraDeColor::texto, copiar_));
    copiar_->setIconSize(QSize(20, 20));
    copiar_->setToolTip(QStringLiteral("Copiar"));
    copiar_->setAccessibleName(QStringLiteral("Copiar"));
    copiar_->setProperty("estilo", QStringLiteral("icono"));
    connect(copiar_, &QToolButton::clicked, this, &HojaDeLinkGenerado::copiar);
    fila->addWidget(copiar_);
    vista_->addWidget(caja);
    auto* qr = new CodigoQr(vista_);
    qr->setObjectName(QStringLiteral("link-generado-qr"));
    qr->setTexto(url_);
    vista_->addWidget(qr);
    columna->addWidget(vista_, 0, Qt::AlignHCenter);

    auto* pie = new QHBoxLayout;
    pie->addStretch(1);
    auto* vence = textoDeAcceso(QStringLiteral("Vence en 24 h · un solo uso"), 12, this, true);
    vence->setWordWrap(false);
    pie->addWidget(vence);
    // Capturing this is sound because the label is a child of the sheet and is destroyed with it.
    // The member keeps it as a plain QLabel, since its class is local to this source.
    auto* alternar = new TextoTocable([this] { alternarQr(); }, this);
    alternar->setObjectName(QStringLiteral("link-generado-alternar"));
    alternar->setProperty("estilo", QStringLiteral("acento"));
    alternar_ = alternar;
    pie->addWidget(alternar_);
    pie->addStretch(1);
    columna->addLayout(pie);
    // Sets the first view, its size and the switch text in one go, so the initial state follows
    // the same path as later switches.
    ponerQr(false);
}

void HojaDeLinkGenerado::alternarQr() { ponerQr(!qr_); }

// The single place where the view changes, which keeps qr_, the visible page, its size and the
// switch text in step.
void HojaDeLinkGenerado::ponerQr(bool qr) {
    qr_ = qr;
    vista_->setCurrentIndex(qr_ ? 1 : 0);
    // A stacked widget normally asks for room for its largest page. Fixing the size per view keeps
    // the URL box at 360 × 48 and lets the sheet grow only while the QR code shows.
    vista_->setFixedSize(qr_ ? vista_->widget(1)->sizeHint() : QSize(360, 48));
    // The text names the view a click leads to, not the one on screen: while the QR code shows, it
    // reads "Ver link".
    const QString texto = qr_ ? QStringLiteral("Ver link") : QStringLiteral("Ver QR");
    alternar_->setText(QStringLiteral("<a style=\"color:%1; text-decoration:none\">%2</a>")
                           .arg(TolvanColorsX::colors(this).acento.name(), texto));
    // The accessible name gets the bare words, because the label's own text now contains markup.
    alternar_->setAccessibleName(texto);
}

// Copies the whole URL, not the shortened text of the label, and confirms it with a check mark for
// two seconds.
void HojaDeLinkGenerado::copiar() {
    QGuiApplication::clipboard()->setText(url_);
    copiar_->setIcon(icono("check", RanuraDeColor::exito, copiar_));
    QPointer<QToolButton> boton(copiar_);
    // The button is the timer's context, so the callback is dropped if the sheet closes before the
    // two seconds are over.
    QTimer::singleShot(2000, copiar_, [boton] {
        if (boton) boton->setIcon(icono("content_copy", RanuraDeColor::texto, boton));
    });
}

QCoro::Task<void> showGeneratedLinkSheet(QWidget* contexto, EnlaceDeAcceso link) {
    CapaModal::Opciones opciones;
    opciones.forma = CapaModal::Forma::hoja;
    opciones.asa = true;
    opciones.clave = QStringLiteral("hoja-link-generado");
    // The builder may take link by reference because the parameter was copied into this
    // coroutine's frame, which outlives the call.
    CapaModal* capa =
        CapaModal::abrir(contexto, opciones, [&](QWidget* tarjeta) { return new HojaDeLinkGenerado(link, tarjeta); });
    if (!capa) co_return;
    auto espera = capa->resultado();
    co_await espera;
}

// ---- Asking for the name ----

QCoro::Task<std::optional<QString>> pedirNombreDeAcceso(QWidget* contexto) {
    CapaModal::Opciones opciones;
    opciones.ancho = 400;
    opciones.clave = QStringLiteral("acceso-dialogo");
    // The content reports back only through the value the layer closes with: false from the cancel
    // button, or a map with "si" and "nombre" when accepted.
    CapaModal* capa = CapaModal::abrir(contexto, opciones, [](QWidget* tarjeta) -> QWidget* {
        auto* contenido = new QWidget(tarjeta);
        auto* columna = new QVBoxLayout(contenido);
        columna->setContentsMargins(24, 20, 24, 16);
        columna->setSpacing(0);
        columna->addWidget(textoDeAcceso(QStringLiteral("Crear link de acceso"), 17, contenido));
        columna->addSpacing(8);
        columna->addWidget(
            textoDeAcceso(QStringLiteral("Genera un link para conectar algo de afuera (un agente, un "
                                         "script, otra compu). El chat se abre recién cuando alguien usa "
                                         "el link."),
                          12.5, contenido, true));
        columna->addSpacing(14);
        auto* nombre = new QLineEdit(contenido);
        nombre->setObjectName(QStringLiteral("acceso-nombre"));
        nombre->setAccessibleName(QStringLiteral("Nombre del chat"));
        nombre->setPlaceholderText(QStringLiteral("Nombre del chat (ej: Mi Claude)"));
        columna->addWidget(nombre);
        columna->addSpacing(16);
        auto* acciones = new QHBoxLayout;
        acciones->addStretch(1);
        auto* cancelar = botonDeAcceso(QStringLiteral("Cancelar"), QStringLiteral("acceso-cancelar"),
                                       QStringLiteral("texto"), contenido);
        auto* generar = botonDeAcceso(QStringLiteral("Generar link"), QStringLiteral("acceso-generar"),
                                      QStringLiteral("texto"), contenido);
        QFont f = generar->font();
        f.setWeight(QFont::Bold);
        generar->setFont(f);
        generar->setStyleSheet(QStringLiteral("color: %1;").arg(TolvanColorsX::colors(tarjeta).acento.name()));
        acciones->addWidget(cancelar);
        acciones->addWidget(generar);
        columna->addLayout(acciones);
        QObject::connect(cancelar, &QPushButton::clicked, contenido, [contenido] {
            if (auto* c = CapaModal::de(contenido)) c->cerrar(false);
        });
        // Shared by the button and the Return key, so both accept in the same way. The text is
        // read when the user accepts, and both pointers stay valid because the connections end
        // with contenido.
        auto aceptar = [contenido, nombre] {
            if (auto* c = CapaModal::de(contenido))
                c->cerrar(QVariantMap{{QStringLiteral("si"), true}, {QStringLiteral("nombre"), nombre->text()}});
        };
        QObject::connect(generar, &QPushButton::clicked, contenido, aceptar);
        QObject::connect(nombre, &QLineEdit::returnPressed, contenido, aceptar);
        // Focus is requested on the next turn of the event loop, since at this point the content
        // is still being built and has not been handed to the layer.
        QTimer::singleShot(0, nombre, [nombre] { nombre->setFocus(Qt::OtherFocusReason); });
        return contenido;
    });
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    const QVariantMap m = valor.toMap();
    // The false sent by the cancel button converts to an empty map, where "si" is missing and
    // reads as false. A result of any other shape without "si" ends here as well.
    if (!m.value(QStringLiteral("si")).toBool()) co_return std::nullopt;
    const QString nombre = m.value(QStringLiteral("nombre")).toString().trimmed();
    // "  Ventas " arrives as "Ventas", while a name of spaces alone counts as no name; the caller
    // cannot tell that from a cancel.
    if (nombre.isEmpty()) co_return std::nullopt;
    co_return nombre;
}

QCoro::Task<void> _startExternalAccessFlow(QWidget* contexto, WorkspaceController& controlador) {
    // Both are wrapped before the first wait. After it, only the QPointers may be used, because
    // the raw pointer and the reference could refer to destroyed objects.
    QPointer<QWidget> ctx(contexto);
    QPointer<WorkspaceController> c(&controlador);
    auto pregunta = pedirNombreDeAcceso(contexto);
    const std::optional<QString> nombre = co_await pregunta;
    // A cancelled question ends the flow silently, as does losing the window or the controller
    // while the dialog was open.
    if (!nombre || !ctx || !c) co_return;
    auto creacion = crearEnlaceSolo(*c, *nombre);
    const std::optional<EnlaceDeAcceso> link = co_await creacion;
    // Checked again because creating the link is another wait. The controller is no longer needed
    // from here on, so only the window is tested.
    if (!ctx) co_return;
    if (!link) {
        OpcionesDeToast error;
        error.error = true;
        // If no toaster is found for the window, the failure passes without a message.
        if (auto t = Toaster::maybeOf(ctx)) t->mostrar(QStringLiteral("No se pudo generar el link"), error);
        co_return;
    }
    auto hoja = showGeneratedLinkSheet(ctx, *link);
    co_await hoja;
}

}  // namespace tolvan
