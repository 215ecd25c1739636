/*
 * Builds the settings and own-profile panels of the sidebar, with the tiles and cards they are
 * made of. A panel creates its widgets once in its constructor, then `actualizar` copies the
 * controller's current values into them, at the end of construction and again on `cambiado`; the
 * pointers it writes through must therefore be set before that first call. Taps leave as signals
 * for the owner to handle, while profile edits and account deletion run here as coroutines that
 * call the controller and show a returned error as a toast. Those coroutines can outlive the
 * widget that started them, so they hold a QPointer to it and test it after waiting.
 */
#include "features/workspace/presentation/widgets/lista/paneles_de_ajustes.h"

#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/theme_controller.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/etiqueta_recortada.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <optional>
#include <QStyle>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The label lets the mouse through, so a click on the text reaches the tile or card beneath it.
// `estilo` is set before the label is first shown, so it needs no repolish here, unlike the value
// in ProfileEditCard::setValue.
QLabel* texto(const QString& t, int px, int peso, QWidget* padre, const char* estilo = nullptr) {
    auto* l = new QLabel(t, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    if (estilo) l->setProperty("estilo", QString::fromLatin1(estilo));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A tile in the raised colour; the focus ring in the accent. The high-contrast palette gives
// tiles the outline it gives every shape, so that their edges can be seen.
void pintarTarjeta(QWidget* w, bool foco) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(w);
    const std::optional<QColor> contorno = bordeDeBurbujaAjena(c);
    // Focus wins over the palette's outline, and with neither there is no pen and just the fill is
    // drawn.
    const QPen pluma = foco ? QPen(c.acento, 2) : contorno ? QPen(*contorno, 1) : QPen(Qt::NoPen);
    p.setPen(pluma);
    // The hover state is read at paint time, so the widget needs WA_Hover: that attribute makes Qt
    // repaint it when the pointer enters or leaves.
    p.setBrush(w->underMouse() ? c.superficieMasAlta : c.superficieAlta);
    // A one-pixel outline lies on whole pixels; the focus ring and the bare fill as before.
    const double borde = pluma.style() != Qt::NoPen && pluma.widthF() == 1 ? 0.5 : 1;
    // The inset is half the pen's width, which keeps the stroke inside the widget. On a 200 x 64
    // tile the one-pixel outline runs from 0.5 to 199.5 and fills pixels 0 and 199; the 2 px ring
    // is inset by 1 and fills two pixels at each edge.
    p.drawRoundedRect(QRectF(w->rect()).adjusted(borde, borde, -borde, -borde), 14, 14);
}

// The profile card: a rounded card in the surface colour with a thin accent border (25 %; the
// high-contrast outline where the palette has one), the accent focus ring.
class TarjetaDePerfil final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // Replaces the button's own drawing entirely, so a text or icon set on the button would not
    // show; the content is made of child widgets laid out on top.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TolvanColors c = TolvanColorsX::colors(this);
        QColor borde = c.acento;
        borde.setAlphaF(0.25f);
        if (const std::optional<QColor> contorno = bordeDeBurbujaAjena(c)) borde = *contorno;
        p.setPen(hasFocus() ? QPen(c.acento, 2) : QPen(borde, 1));
        p.setBrush(underMouse() ? c.superficieAlta : c.superficie);
        const double dentro = hasFocus() ? 1 : 0.5;  // a one-pixel border lies on whole pixels
        p.drawRoundedRect(QRectF(rect()).adjusted(dentro, dentro, -dentro, -dentro), 14, 14);
    }
};

// My photo at that radius (my letter on its disc without one), ringed in `anillo`.
DatosDeAvatar datosDeMiFoto(const WorkspaceController& c, double radio, std::optional<QColor> anillo) {
    // The ring's width and gap stay at the defaults of DatosDeAvatar; PanelDePerfil::actualizar
    // sets its own on the returned value.
    DatosDeAvatar datos;
    datos.radius = radio;
    datos.imageUrl = c.profileAvatarFullUrl();
    datos.inicial = c.profileAvatarLetter();
    datos.statusColor = anillo;
    return datos;
}

// The profile panel's photo: 60 px of radius inside a 2 px accent ring.
constexpr double kRadioDeLaFoto = 62;
// The settings card's avatar.
constexpr double kRadioDelAvatarDeLaTarjeta = 26;

OpcionesDeToast deError() {
    OpcionesDeToast o;
    o.error = true;
    return o;
}

}  // namespace

// ---- SettingsTile ----

SettingsTile::SettingsTile(NombreDeIcono icono, QString titulo, QString subtitulo, QWidget* parent) : QWidget(parent) {
    // The tile is a plain QWidget with no text of its own, so a screen reader gets its name from
    // here.
    setAccessibleName(titulo);
    // Accepts focus by Tab and by click. Without it keyPressEvent would get no keys and the focus
    // ring would not appear.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(64);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 10, 12, 10);
    fila->setSpacing(12);
    // An empty label serves as the icon's box: the `QLabel{...}` rule below matches it, and its
    // mouse transparency also covers the icon inside.
    auto* caja = texto(QString(), 20, 400, this);
    caja->setFixedSize(40, 40);
    auto* centro = new QHBoxLayout(caja);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(new VistaDeIcono(icono, 22, RanuraDeColor::acento, caja), 0, Qt::AlignCenter);
    const QColor a = TolvanColorsX::colors(parent).acento;
    caja->setStyleSheet(QStringLiteral("QLabel{border-radius:12px;background:rgba(%1,%2,%3,0.12);}")
                            .arg(a.red())
                            .arg(a.green())
                            .arg(a.blue()));
    fila->addWidget(caja);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(titulo, 15, 600, this));
    // Kept as a member because setSubtitulo rewrites it later; the title is fixed for the tile's
    // life.
    subtitulo_ = texto(subtitulo, 12, 400, this, "secundario");
    subtitulo_->setVisible(!subtitulo.isEmpty());
    textos->addWidget(subtitulo_);
    // The stretch gives the texts all the spare width and so holds the chevron at the right edge.
    fila->addLayout(textos, 1);
    fila->addWidget(new VistaDeIcono("chevron_right", 20, RanuraDeColor::textoSecundario, this));
}

// Text and visibility change together. A hidden label takes no room in the layout, so a tile with
// an empty subtitle shows its title alone, without a blank row.
void SettingsTile::setSubtitulo(const QString& subtitulo) {
    subtitulo_->setText(subtitulo);
    subtitulo_->setVisible(!subtitulo.isEmpty());
}

// The label is the sole store of the subtitle, so this reads back what is set on it, hidden or
// not.
QString SettingsTile::subtitulo() const { return subtitulo_->text(); }

// Qt sends the release to the widget that got the press, even when the pointer has left it. The
// rectangle test lets the user cancel by dragging away: on a tile 64 px high, a release at y = 70
// emits nothing.
void SettingsTile::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) Q_EMIT tocado();
}

// Gives the keyboard the same action as a click. The early return leaves the event accepted; other
// keys go to the base class, which passes them on to the parent.
void SettingsTile::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        Q_EMIT tocado();
        return;
    }
    QWidget::keyPressEvent(e);
}

void SettingsTile::paintEvent(QPaintEvent*) { pintarTarjeta(this, hasFocus()); }

// ---- ProfileEditCard ----

ProfileEditCard::ProfileEditCard(QString label, QString dialogTitle, QString hint, QWidget* parent)
    : QWidget(parent), dialogTitle_(std::move(dialogTitle)), hint_(std::move(hint)) {
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(64);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 12, 10);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(label, 12, 600, this, "acento"));
    // A long value ends in an ellipsis at the card's edge; the dialog shows it whole.
    valor_ = new EtiquetaRecortada(QString(), this);
    QFont fuente = valor_->font();
    fuente.setPixelSize(15);
    valor_->setFont(fuente);
    // This label does not come from `texto`, so its font and mouse transparency are set by hand;
    // without the latter it could keep clicks from the card.
    valor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    textos->addWidget(valor_);
    fila->addLayout(textos, 1);
    fila->addWidget(new VistaDeIcono("edit", 18, RanuraDeColor::textoSecundario, this));
    // Puts the hint and its secondary style in place before a first value arrives. It must follow
    // the creation of `valor_`, which setValue writes to.
    setValue(QString());
}

// Stores the value first, because textoMostrado reads `value_`. With the hint "Sin número", an
// empty value shows that hint in the secondary style, and "123" shows "123" in the normal one. It
// does not emit `guardado`, so a panel's refresh cannot start a save.
void ProfileEditCard::setValue(const QString& value) {
    value_ = value;
    valor_->ponerTexto(textoMostrado());
    valor_->setProperty("estilo", value.isEmpty() ? QStringLiteral("secundario") : QString());
    // A style sheet does not re-evaluate property selectors when a property changes; taking the
    // style off and putting it on again applies the new `estilo`.
    valor_->style()->unpolish(valor_);
    valor_->style()->polish(valor_);
}

// The hint is used for display alone: `value_` stays empty, so the hint cannot end up in the edit
// field or be saved as a value.
QString ProfileEditCard::textoMostrado() const { return value_.isEmpty() ? hint_ : value_; }

QCoro::Task<void> ProfileEditCard::editar() {
    // The card can be destroyed while the dialog is open, so `this` may not be used after the wait
    // until `yo` has been tested.
    QPointer<ProfileEditCard> yo(this);
    // A copy taken on opening. The comparison at the end uses it even if a refresh changes
    // `value_` while the user types.
    const QString inicial = value_;
    QLineEdit* campo = nullptr;
    CapaModal::Opciones opciones;
    opciones.ancho = 400;
    opciones.clave = QStringLiteral("perfil-editar");
    // The builder captures by reference because it fills `campo` for the code after this call. The
    // button handlers inside run later and therefore capture their pointers by value.
    CapaModal* capa = CapaModal::abrir(this, opciones, [&](QWidget* tarjeta) -> QWidget* {
        auto* w = new QWidget(tarjeta);
        auto* col = new QVBoxLayout(w);
        col->setContentsMargins(24, 20, 24, 16);
        col->setSpacing(12);
        col->addWidget(texto(dialogTitle_, 18, 700, w));
        // The field starts with the value itself (empty when there is none), never with the
        // text the card shows in its place.
        campo = new QLineEdit(inicial, w);
        campo->setObjectName(QStringLiteral("perfil-campo"));
        campo->setAccessibleName(dialogTitle_);
        campo->setPlaceholderText(hint_);
        campo->setMinimumHeight(44);
        col->addWidget(campo);
        auto* acciones = new QHBoxLayout;
        acciones->addStretch(1);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), w);
        cancelar->setObjectName(QStringLiteral("perfil-cancelar"));
        cancelar->setProperty("estilo", QStringLiteral("texto"));
        auto* guardar = new QPushButton(QStringLiteral("Guardar"), w);
        guardar->setObjectName(QStringLiteral("perfil-guardar"));
        guardar->setProperty("estilo", QStringLiteral("relleno"));
        // Closes without a value; after the wait, a result that is not valid ends the edit with no
        // signal.
        QObject::connect(cancelar, &QPushButton::clicked, w, [w] { CapaModal::de(w)->cerrar(); });
        // Passes the text as the dialog's result. An empty text is still a valid QVariant, so
        // clearing the field and saving counts as an edit.
        QObject::connect(guardar, &QPushButton::clicked, w, [w, campo] { CapaModal::de(w)->cerrar(campo->text()); });
        // Enter in the field goes through the Guardar button, so both ways of saving share one
        // path.
        QObject::connect(campo, &QLineEdit::returnPressed, guardar, &QPushButton::click);
        acciones->addWidget(cancelar);
        acciones->addWidget(guardar);
        col->addLayout(acciones);
        return w;
    });
    if (!capa) co_return;
    if (campo) campo->setFocus();
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Covers two ends: the card is gone, or the dialog closed without a value.
    if (!yo || !valor.isValid()) co_return;
    // From here on this local hides the `texto` helper that makes labels.
    const QString texto = valor.toString();
    // An unchanged field saves nothing.
    if (texto != inicial) Q_EMIT guardado(texto);
}

// Nothing waits for the returned task. A QCoro task starts at once and runs on to its end after
// its handle is dropped.
void ProfileEditCard::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) editar();
}

void ProfileEditCard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        editar();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ProfileEditCard::paintEvent(QPaintEvent*) { pintarTarjeta(this, hasFocus()); }

// ---- Settings panel ----

PanelDeAjustes::PanelDeAjustes(WorkspaceController& controlador, QWidget* parent)
    : QWidget(parent), controlador_(&controlador) {
    setObjectName(QStringLiteral("left_settings_panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(8);
    // Being a QPushButton, the profile card gets clicks, focus and keyboard activation from Qt, so
    // it needs none of the event handlers that SettingsTile writes itself.
    auto* tarjeta = new TarjetaDePerfil(this);
    tarjeta->setObjectName(QStringLiteral("ajustes-perfil"));
    tarjeta->setAccessibleName(QStringLiteral("Perfil"));
    tarjeta->setAttribute(Qt::WA_Hover);
    tarjeta->setMinimumHeight(76);
    auto* fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(12, 10, 12, 10);
    DatosDeAvatar datos;
    datos.radius = kRadioDelAvatarDeLaTarjeta;
    avatar_ = new UserAvatar(datos, tarjeta);
    avatar_->setObjectName(QStringLiteral("ajustes-perfil-avatar"));
    // Leaves clicks on the avatar to the card beneath, as the labels from `texto` do.
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fila->addWidget(avatar_);
    auto* textos = new QVBoxLayout;
    nombre_ = texto(QString(), 15, 700, tarjeta);
    subtitulo_ = texto(QString(), 12, 400, tarjeta, "secundario");
    textos->addWidget(nombre_);
    textos->addWidget(subtitulo_);
    fila->addLayout(textos, 1);
    connect(tarjeta, &QPushButton::clicked, this, &PanelDeAjustes::perfilPedido);
    col->addWidget(tarjeta);
    auto* notificaciones = new SettingsTile("notifications", QStringLiteral("Notificaciones"),
                                            QStringLiteral("Avisos de mensajes nuevos"), this);
    notificaciones->setObjectName(QStringLiteral("ajustes-notificaciones"));
    connect(notificaciones, &SettingsTile::tocado, this, &PanelDeAjustes::notificacionesPedidas);
    // Created without a subtitle; `actualizar` writes the current theme here and the current
    // wallpaper on the tile below.
    tema_ = new SettingsTile("contrast", QStringLiteral("Tema"), QString(), this);
    tema_->setObjectName(QStringLiteral("ajustes-tema"));
    connect(tema_, &SettingsTile::tocado, this, &PanelDeAjustes::temaPedido);
    fondo_ = new SettingsTile("wallpaper", QStringLiteral("Fondo de chat"), QString(), this);
    fondo_->setObjectName(QStringLiteral("ajustes-fondo"));
    connect(fondo_, &SettingsTile::tocado, this, &PanelDeAjustes::fondoPedido);
    auto* ayuda =
        new SettingsTile("help_outline", QStringLiteral("Ayuda"), QStringLiteral("Preguntas frecuentes"), this);
    ayuda->setObjectName(QStringLiteral("ajustes-ayuda"));
    connect(ayuda, &SettingsTile::tocado, this, &PanelDeAjustes::ayudaPedida);
    // The order of this list is the order of the tiles from top to bottom.
    for (auto* t : {notificaciones, tema_, fondo_, ayuda}) col->addWidget(t);
    col->addStretch(1);
    // AppVersionFooter: the program's name and version.
    auto* pie = texto(QStringLiteral("Tolvan"), 12, 700, this, "secundario");
    pie->setAlignment(Qt::AlignCenter);
    col->addWidget(pie);
    const QString version = QCoreApplication::applicationVersion();
    // Version "1.4.0" reads "v1.4.0". With no version set the label stays empty instead of showing
    // a lone "v".
    auto* numero = texto(version.isEmpty() ? QString() : QStringLiteral("v") + version, 11, 400, this, "secundario");
    numero->setObjectName(QStringLiteral("ajustes-version"));
    numero->setAlignment(Qt::AlignCenter);
    col->addWidget(numero);
    connect(&controlador, &WorkspaceController::cambiado, this, &PanelDeAjustes::actualizar);
    // The theme is held outside the workspace controller, so its changes need a connection of
    // their own to keep the Tema subtitle current.
    connect(&themeController(), &ThemeController::cambiado, this, &PanelDeAjustes::actualizar);
    // The signals report later changes, so the first values have to be read here, once the widgets
    // exist.
    actualizar();
}

void PanelDeAjustes::actualizar() {
    // The QPointer turns null when the controller is destroyed, and a disposed one may still exist
    // for a while. In both cases the panel keeps the texts it last showed.
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    nombre_->setText(c.profileName());
    // The ring here carries the availability colour, whereas the profile panel's photo has one in
    // the accent.
    avatar_->setDatos(datosDeMiFoto(c, kRadioDelAvatarDeLaTarjeta, c.myAvailabilityColor()));
    const std::optional<AvailabilityOption> disponibilidad = c.myAvailability();
    // The availability is optional and only its name is wanted. Both branches must have the same
    // type, hence the explicit std::optional<QString>.
    const QString sub = subtituloDeTarjetaDePerfil(
        disponibilidad ? std::optional<QString>(disponibilidad->name) : std::nullopt, c.profileInfo());
    subtitulo_->setText(sub);
    subtitulo_->setVisible(!sub.isEmpty());
    tema_->setSubtitulo(etiquetaDe(themeController().tema()));
    fondo_->setSubtitulo(subtituloDeFondo(c.chatWallpaperType()));
}

// ---- Profile panel ----

PanelDePerfil::PanelDePerfil(WorkspaceController& controlador, QWidget* parent)
    : QWidget(parent), controlador_(&controlador) {
    setObjectName(QStringLiteral("left_profile_panel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(10);
    auto* foto = new QWidget(this);
    // Twice the photo's radius of 62. The box has no layout: its children are placed by
    // coordinates and overlap, and those created later lie on top, so the order is photo,
    // hourglass, camera button.
    foto->setFixedSize(124, 124);
    DatosDeAvatar datos;
    datos.radius = kRadioDeLaFoto;
    foto_ = new UserAvatar(datos, foto);
    foto_->setObjectName(QStringLiteral("perfil-foto"));
    foto_->move(0, 0);
    ocupado_ = texto(QString(), 20, 400, foto);
    // Covers the whole photo, and the inner layout centres the hourglass on it. `actualizar`
    // decides when it shows.
    ocupado_->setGeometry(0, 0, 124, 124);
    auto* reloj = new QHBoxLayout(ocupado_);
    reloj->addWidget(new VistaDeIcono("hourglass_empty", 24, RanuraDeColor::texto, ocupado_), 0, Qt::AlignCenter);
    camara_ = new QToolButton(foto);
    camara_->setObjectName(QStringLiteral("perfil-cambiar-foto"));
    camara_->setIcon(icono("photo_camera", RanuraDeColor::sobreAcento, camara_));
    camara_->setProperty("estilo", QStringLiteral("redondo"));
    camara_->setIconSize(QSize(18, 18));
    camara_->setToolTip(QStringLiteral("Cambiar foto"));
    camara_->setAccessibleName(QStringLiteral("Cambiar foto"));
    // 80 + 44 = 124, so the button sits flush in the bottom right corner of the photo's box.
    camara_->setGeometry(80, 80, 44, 44);
    connect(camara_, &QToolButton::clicked, this, &PanelDePerfil::fotoPedida);
    col->addWidget(foto, 0, Qt::AlignHCenter);
    nombre_ = new ProfileEditCard(QStringLiteral("Tu nombre"), QStringLiteral("Editar tu nombre"),
                                  QStringLiteral("Tu nombre"), this);
    nombre_->setObjectName(QStringLiteral("perfil-nombre"));
    // std::nullopt marks the field this card does not edit. It differs from an empty string, which
    // is what arrives when the user clears the name.
    connect(nombre_, &ProfileEditCard::guardado, this, [this](const QString& t) { guardarPerfil(t, std::nullopt); });
    col->addWidget(nombre_);
    auto* nota =
        texto(QStringLiteral("Este no es un nombre de usuario ni un PIN. Este nombre será visible para tus contactos "
                             "de Tolvan."),
              12, 400, this, "secundario");
    nota->setWordWrap(true);
    col->addWidget(nota);
    info_ = new ProfileEditCard(QStringLiteral("Info"), QStringLiteral("Editar tu info"),
                                QStringLiteral("Contá algo sobre vos"), this);
    info_->setObjectName(QStringLiteral("perfil-info"));
    // The info text takes a separate route from name and phone: a direct call with no result to
    // wait for, hence no error toast.
    connect(info_, &ProfileEditCard::guardado, this, [this](const QString& t) {
        if (controlador_) controlador_->setProfileInfo(t);
    });
    col->addWidget(info_);
    // With no phone the card reads "Sin número", and its dialog starts empty with that hint.
    telefono_ = new ProfileEditCard(QStringLiteral("Número de teléfono"),
                                    QStringLiteral("Editar tu número de teléfono"), QStringLiteral("Sin número"), this);
    telefono_->setObjectName(QStringLiteral("perfil-telefono"));
    connect(telefono_, &ProfileEditCard::guardado, this, [this](const QString& t) { guardarPerfil(std::nullopt, t); });
    col->addWidget(telefono_);
    usuario_ = texto(QString(), 13, 400, this, "secundario");
    usuario_->setObjectName(QStringLiteral("perfil-usuario"));
    col->addWidget(usuario_);
    eliminar_ = new QPushButton(QStringLiteral("Eliminar mi cuenta"), this);
    eliminar_->setIcon(icono("delete_forever", RanuraDeColor::peligro, eliminar_));
    eliminar_->setIconSize(QSize(18, 18));
    eliminar_->setObjectName(QStringLiteral("perfil-eliminar-cuenta"));
    eliminar_->setAccessibleName(QStringLiteral("Eliminar mi cuenta"));
    eliminar_->setProperty("estilo", QStringLiteral("peligro"));
    eliminar_->setMinimumHeight(44);
    // The lambda drops both the button's checked flag and the returned task, which runs on by
    // itself.
    connect(eliminar_, &QPushButton::clicked, this, [this] { _eliminarMiCuenta(); });
    col->addWidget(eliminar_, 0, Qt::AlignLeft);
    col->addStretch(1);
    connect(&controlador, &WorkspaceController::cambiado, this, &PanelDePerfil::actualizar);
    actualizar();
}

// Rewrites every value from the controller, whichever one changed. An open edit dialog is not
// disturbed, since it has its own field and its own copy of the starting value.
void PanelDePerfil::actualizar() {
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    QColor anillo = TolvanColorsX::colors(this).acento;
    anillo.setAlphaF(0.35f);
    DatosDeAvatar datos = datosDeMiFoto(c, kRadioDeLaFoto, anillo);
    datos.anchoDeAnillo = 2;
    // With no gap the ring touches the picture: 62 less the 2 px ring leaves a radius of 60.
    datos.espacioDeAnillo = 0;
    foto_->setDatos(std::move(datos));
    // While the controller reports the profile as busy, the hourglass covers the photo and the
    // camera button is disabled, so a second photo change cannot be started from here.
    const bool ocupado = c.perfilOcupado();
    camara_->setEnabled(!ocupado);
    ocupado_->setVisible(ocupado);
    nombre_->setValue(c.profileName());
    info_->setValue(c.profileInfo());
    telefono_->setValue(c.profilePhone());
    usuario_->setText(QStringLiteral("@ ") + c.profileUsername());
    // For the user name "ana" the label reads "@ ana". Without a name it would hold just the sign,
    // so it is hidden.
    usuario_->setVisible(!c.profileUsername().isEmpty());
    // Deleting the account is offered in server mode alone.
    eliminar_->setVisible(c.modoServidor());
}

// Sends a name or a phone and waits for the outcome: an empty optional means success, a text is
// the message to show.
QCoro::Task<void> PanelDePerfil::guardarPerfil(std::optional<QString> nombre, std::optional<QString> telefono) {
    QPointer<PanelDePerfil> yo(this);
    // Looked up before the wait, while the panel certainly exists, because the search starts from
    // `this`.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    auto pedido = controlador_->updateProfileInfo(nombre, telefono);
    const std::optional<QString> error = co_await pedido;
    // Success shows nothing here. A failure needs both the panel and a toaster still present to be
    // shown.
    if (error && yo && toaster) toaster->mostrar(*error, deError());
}

// Runs in two waits, first for the user's answer and then for the controller; the objects involved
// are tested again after each.
QCoro::Task<void> PanelDePerfil::_eliminarMiCuenta() {
    QPointer<PanelDePerfil> yo(this);
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    OpcionesDeConfirmacion opciones{QStringLiteral("confirmar-accion"), true};
    auto pregunta = confirmarAdaptativo(
        this, QStringLiteral("Eliminar cuenta"),
        QStringLiteral(
            "Se borran tu cuenta, tus dispositivos y los chats que creaste. Tus mensajes en chats de otras personas "
            "quedan, pero sin tu nombre. No se puede deshacer."),
        QStringLiteral("¿Eliminar tu cuenta?"), opciones);
    const bool si = co_await pregunta;
    // The order matters: `controlador_` is a member, so `yo` must be tested before it is read.
    // Panel and controller may both have gone while the question was open.
    if (!si || !yo || !controlador_) co_return;
    auto pedido = controlador_->eliminarMiCuenta();
    const std::optional<QString> error = co_await pedido;
    if (!yo) co_return;
    if (!error) {
        // Emitted just when the deletion returned no error; the receiver takes the user out of the
        // session.
        Q_EMIT sesionCerrada();
    } else if (toaster) {
        // After a failure the panel stays as it was and the user can try again.
        toaster->mostrar(*error, deError());
    }
}

}  // namespace tolvan
