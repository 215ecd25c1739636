/*
 * Lets the user search and mark contacts, then hands the marked ones back to a coroutine. The
 * widget's state is the search text and the chosen contacts; typing, a tap on a row and the
 * controller's change signal all end in _lista, which rebuilds the rows and the send button from
 * that state and the controller's current contacts. On sending, mostrarSelectorDeContactos copies
 * the choice into a result shared with the button's handler, closes the modal layer and returns
 * the copy.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/selector_de_contactos.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace tolvan {

namespace {

// One contact: avatar, name and @username, and the check; a tap toggles it.
class FilaDeContacto : public QAbstractButton {
public:
    // The row gets its chosen state once, here. A tap doesn't redraw the check: the click reaches
    // _alternar, and _lista puts a new row in place of this one.
    FilaDeContacto(const ContactoParaCompartir& contacto, bool elegido, QWidget* parent) : QAbstractButton(parent) {
        const QString& id = contacto.id;
        const QString nombre = contacto.nombre.trimmed();
        // A contact without an id is named after its trimmed name, so the row still has a usable
        // object name. filas() returns these names, prefix included.
        setObjectName(QStringLiteral("contacto-") + (id.isEmpty() ? nombre : id));
        setAccessibleName(nombre);
        setCheckable(true);
        setChecked(elegido);
        setMinimumHeight(52);
        setCursor(Qt::PointingHandCursor);
        const TolvanColors c = TolvanColorsX::colors(parent);
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(16, 6, 16, 6);
        fila->setSpacing(12);
        DatosDeAvatar datos;
        datos.imageUrl = ApiConfig::mediaUrl(contacto.avatarUrl);
        datos.radius = 20;
        auto* avatar = UserAvatar::fromName(nombre, datos, this);
        // The avatar, the labels and the check let the mouse through, so the whole row acts as one
        // button.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        fila->addWidget(avatar);
        auto* textos = new QVBoxLayout;
        textos->setSpacing(0);
        auto* titulo = new QLabel(nombre, this);
        QFont f = titulo->font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        titulo->setFont(f);
        titulo->setAttribute(Qt::WA_TransparentForMouseEvents);
        textos->addWidget(titulo);
        const QString& usuario = contacto.usuario;
        if (!usuario.isEmpty()) {
            auto* sub = new QLabel(QStringLiteral("@") + usuario, this);
            QFont fs = sub->font();
            fs.setPointSizeF(fs.pointSizeF());
            fs.setPixelSize(13);
            sub->setFont(fs);
            sub->setStyleSheet(QStringLiteral("color:%1;").arg(c.textoSecundario.name()));
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            textos->addWidget(sub);
        }
        fila->addLayout(textos, 1);
        auto* marca = new QLabel(this);
        marca->setObjectName(QStringLiteral("contacto-marca"));
        marca->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Drawn from `elegido` and not from isChecked(), so the icon is right only as long as each
        // toggle ends in a rebuild of the rows.
        marca->setPixmap(iconoDeContenido(elegido ? IconoDeContenido::circuloMarcado : IconoDeContenido::circuloVacio,
                                          elegido ? c.acento : c.textoSecundario)
                             .pixmap(24, 24));
        if (elegido) marca->setAccessibleName(QStringLiteral("Elegido"));
        fila->addWidget(marca);
    }

protected:
    // QAbstractButton leaves painting to its subclasses, so there is no base call. The fill marks
    // a chosen or hovered row, and the child widgets paint on top of it.
    void paintEvent(QPaintEvent*) override {
        if (!isChecked() && !underMouse()) return;
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).superficieAlta);
    }
};

}  // namespace

// Zero or less gives the prompt, 1 the singular, and 3 gives "Enviar 3 contactos".
QString SelectorDeContactos::textoDelBoton(int elegidos) {
    if (elegidos <= 0) return QStringLiteral("Elegí uno o más contactos");
    if (elegidos == 1) return QStringLiteral("Enviar contacto");
    return QStringLiteral("Enviar %1 contactos").arg(elegidos);
}

// The controller is kept by reference and must outlive the widget. The layout, the body and the
// button have to exist before the first _lista, which uses them without checking.
SelectorDeContactos::SelectorDeContactos(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("selector-de-contactos"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 16, 0, 0);
    columna->setSpacing(8);
    auto* titulo = new QLabel(QStringLiteral("Compartir contacto"), this);
    QFont f = titulo->font();
    f.setPixelSize(17);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setContentsMargins(16, 0, 16, 0);
    columna->addWidget(titulo);
    buscar_ = new QLineEdit(this);
    buscar_->setObjectName(QStringLiteral("contactos-buscar"));
    buscar_->setAccessibleName(QStringLiteral("Buscar contactos"));
    buscar_->setPlaceholderText(QStringLiteral("Buscar por nombre o @usuario…"));
    buscar_->setMinimumHeight(40);
    connect(buscar_, &QLineEdit::textChanged, this, &SelectorDeContactos::setConsulta);
    auto* margen = new QHBoxLayout;
    margen->setContentsMargins(16, 0, 16, 0);
    margen->addWidget(buscar_);
    columna->addLayout(margen);
    auto* desplazador = new QScrollArea(this);
    desplazador->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so the rows span the list and only their height
    // scrolls.
    desplazador->setWidgetResizable(true);
    desplazador->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget {background: transparent;}"));
    cuerpo_ = new QWidget(desplazador);
    filas_ = new QVBoxLayout(cuerpo_);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    desplazador->setWidget(cuerpo_);
    columna->addWidget(desplazador, 1);
    boton_ = new QPushButton(this);
    boton_->setObjectName(QStringLiteral("contactos-enviar"));
    boton_->setProperty("estilo", QStringLiteral("relleno"));
    boton_->setMinimumHeight(44);
    boton_->setIcon(iconoDeContenido(IconoDeContenido::enviar, TolvanColorsX::colors(this).sobreAcento, 20));
    // The same rule that _lista shows by disabling the button: the signal goes out only with at
    // least one contact chosen, so a listener can count on a non-empty elegidos().
    connect(boton_, &QPushButton::clicked, this, [this] {
        if (!elegidos_.empty()) Q_EMIT enviar();
    });
    auto* pie = new QHBoxLayout;
    pie->setContentsMargins(12, 4, 12, 12);
    pie->addWidget(boton_);
    columna->addLayout(pie);
    // Connected ahead of the refresh below, so a change signalled during it already redraws the
    // list.
    connect(&controller_, &WorkspaceController::cambiado, this, &SelectorDeContactos::_lista);
    // Asks for contacts only when none are loaded and there is a repository to ask.
    if (controller_.contacts().empty() && controller_.repository()) controller_.refreshContacts();
    _lista();
}

SelectorDeContactos::~SelectorDeContactos() = default;

// "  Ana " is kept as "ana". A query of spaces alone becomes empty, which also decides the notice
// that _lista shows for an empty list.
void SelectorDeContactos::setConsulta(const QString& texto) {
    consulta_ = texto.trimmed().toLower();
    _lista();
}

// Contacts are matched by clave(). Removing looks only at the chosen ones, so it works even for a
// contact that has left the controller's list. Adding takes a copy from the current list and
// appends it, which keeps elegidos_ in the order of choosing; a key no longer found there adds
// nothing.
void SelectorDeContactos::_alternar(const QString& clave) {
    const auto igual = [&](const ContactoParaCompartir& c) { return c.clave() == clave; };
    if (std::any_of(elegidos_.begin(), elegidos_.end(), igual)) {
        elegidos_.erase(std::remove_if(elegidos_.begin(), elegidos_.end(), igual), elegidos_.end());
    } else {
        for (const ContactoParaCompartir& c : contactosCompartibles(controller_)) {
            if (c.clave() == clave) {
                elegidos_.push_back(c);
                // Stops at the first match, so a key is chosen at most once even if the list
                // repeats it.
                break;
            }
        }
    }
    _lista();
}

// Reads the layout, so rows taken out and waiting for deletion don't count. The stretch has no
// widget and is skipped, while the notice of an empty list appears as "contactos-vacio".
QStringList SelectorDeContactos::filas() const {
    QStringList r;
    for (int i = 0; i < filas_->count(); ++i) {
        if (QWidget* w = filas_->itemAt(i)->widget()) r << w->objectName();
    }
    return r;
}

// Rebuilds everything instead of patching rows. The search only filters what is shown: a chosen
// contact that doesn't match stays in elegidos_ and returns with its check once the query allows
// it.
void SelectorDeContactos::_lista() {
    while (QLayoutItem* item = filas_->takeAt(0)) {
        // This can run inside the clicked signal of one of these rows. Deleting that row at once
        // would destroy the sender and the running handler with its captured key, so deletion
        // waits for the event loop. The layout item is separate and can go right away.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    int mostrados = 0;
    for (const ContactoParaCompartir& c : contactosCompartibles(controller_)) {
        if (!c.coincide(consulta_)) continue;
        const QString clave = c.clave();
        const bool elegido = std::any_of(elegidos_.begin(), elegidos_.end(),
                                         [&](const ContactoParaCompartir& e) { return e.clave() == clave; });
        auto* fila = new FilaDeContacto(c, elegido, cuerpo_);
        // The key is captured by value because the handler outlives this pass and the contact `c`
        // it came from.
        connect(fila, &QAbstractButton::clicked, this, [this, clave] { _alternar(clave); });
        filas_->addWidget(fila);
        ++mostrados;
    }
    // An empty query with no rows means there is nothing to share; otherwise the search found
    // nothing.
    if (mostrados == 0) {
        auto* vacio = new QLabel(consulta_.isEmpty() ? QStringLiteral("Todavía no tenés contactos en Tolvan.")
                                                     : QStringLiteral("Ningún contacto coincide."),
                                 cuerpo_);
        vacio->setObjectName(QStringLiteral("contactos-vacio"));
        vacio->setAlignment(Qt::AlignCenter);
        vacio->setWordWrap(true);
        vacio->setContentsMargins(24, 24, 24, 24);
        vacio->setStyleSheet(QStringLiteral("color:%1;").arg(TolvanColorsX::colors(this).textoSecundario.name()));
        filas_->addWidget(vacio);
    }
    // Keeps a short list at the top. The next pass takes the stretch out together with the rows.
    filas_->addStretch(1);
    // Counts the whole choice, including contacts the search hides now.
    const int n = static_cast<int>(elegidos_.size());
    boton_->setText(textoDelBoton(n));
    boton_->setAccessibleName(textoDelBoton(n));
    boton_->setEnabled(n > 0);
}

// The controller is a reference held across the wait, so it must live until the layer closes.
// Dialog or sheet is decided once, from the window's width at opening.
QCoro::Task<std::optional<std::vector<ContactoParaCompartir>>> mostrarSelectorDeContactos(
    QWidget* contexto, WorkspaceController& controller) {
    // Owned jointly by this coroutine and the send handler, so it stays valid whichever of the two
    // ends first.
    auto resultado = std::make_shared<std::optional<std::vector<ContactoParaCompartir>>>();
    CapaModal::Opciones o;
    if (AppBreakpoints::isDesktop(contexto->window()->width())) {
        o.forma = CapaModal::Forma::dialogo;
        o.ancho = 420;
        o.radio = 16;
    } else {
        o.forma = CapaModal::Forma::hoja;
        o.altoCompleto = true;
    }
    o.clave = QStringLiteral("hoja-selector-de-contactos");
    // The form and the window's height are captured here, before `o` is moved into abrir. A sheet
    // in a window 800 px high gets a picker of 600 px; a dialog has 560.
    auto constructor = [&controller, resultado, desktop = o.forma == CapaModal::Forma::dialogo,
                        alto = contexto->window()->height()](QWidget* tarjeta) -> QWidget* {
        auto* selector = new SelectorDeContactos(controller, tarjeta);
        selector->setFixedHeight(desktop ? 560 : static_cast<int>(alto * 0.75));
        // The choice is stored before the layer closes, since closing is what lets the waiting
        // coroutine go on and read it.
        QObject::connect(selector, &SelectorDeContactos::enviar, selector, [selector, resultado] {
            *resultado = selector->elegidos();
            if (CapaModal* capa = CapaModal::de(selector)) capa->cerrar(true);
        });
        return selector;
    };
    CapaModal* capa = CapaModal::abrir(contexto, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // A layer closed without a value counts as dismissed, which the caller can tell from a list.
    if (!valor.isValid()) co_return std::nullopt;
    co_return *resultado;
}

}  // namespace tolvan
