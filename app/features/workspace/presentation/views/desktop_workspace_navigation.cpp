#include "features/workspace/presentation/views/desktop_workspace_navigation.h"

#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"
#include "features/escritorio/anchos_del_riel.h"
#include "features/escritorio/divisor_redimensionable.h"
#include "features/escritorio/hueco_de_ventana.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include <cmath>

namespace tolvan {

namespace {

constexpr int kAlto = 48;
constexpr int kIconoDeDestino = 24;
constexpr int kIconoDeEntrada = 22;
constexpr int kCajaDeEntrada = 64;
constexpr double kRadioDelDestino = 24;
constexpr double kRadioDelAvatar = 17;
constexpr double kOpacidadDelElegido = 0.14;
constexpr int kInicioDeEtiqueta = kAlto + 12;

// The accent at 14 % laid over the surface: the selected destination's background.
QColor fondoElegido(const TolvanColors& c) {
    QColor mezcla = c.superficie;
    const double a = kOpacidadDelElegido;
    mezcla.setRgbF(c.superficie.redF() * (1 - a) + c.acento.redF() * a,
                   c.superficie.greenF() * (1 - a) + c.acento.greenF() * a,
                   c.superficie.blueF() * (1 - a) + c.acento.blueF() * a);
    return mezcla;
}

QColor conOpacidad(QColor color, double opacidad) {
    color.setAlphaF(opacidad);
    return color;
}

// The rail's own column on the theme's surface.
class ColumnaDelRiel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
    }
};

}  // namespace

// ---- Destination ----

DestinoDelRiel::DestinoDelRiel(const QString& etiqueta, IconoDeEscritorio icono, QWidget* parent)
    : QAbstractButton(parent), icono_(icono) {
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setEtiqueta(etiqueta);
}

void DestinoDelRiel::setEtiqueta(const QString& etiqueta) {
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setToolTip(etiquetaVisible_ ? QString() : etiqueta);
    update();
}

void DestinoDelRiel::setEtiquetaVisible(bool visible) {
    etiquetaVisible_ = visible;
    setToolTip(visible ? QString() : text());
    update();
}

QRect DestinoDelRiel::cajaDelIcono() const { return QRect(0, 0, kAlto, kAlto); }

QSize DestinoDelRiel::sizeHint() const { return QSize(kAlto, kAlto); }

int DestinoDelRiel::inicioDeEtiqueta() const { return std::max(kInicioDeEtiqueta, libreHasta_ + 6); }

void DestinoDelRiel::dejarLibreHasta(int fin) {
    if (fin == libreHasta_) return;
    libreHasta_ = fin;
    update();
}

void DestinoDelRiel::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool elegido = isChecked();
    QPainterPath fondo;
    fondo.addRoundedRect(QRectF(rect()), kRadioDelDestino, kRadioDelDestino);
    if (elegido) {
        p.fillPath(fondo, conOpacidad(c.acento, kOpacidadDelElegido));
    } else if (underMouse() || isDown()) {
        p.fillPath(fondo, conOpacidad(c.texto, isDown() ? 0.10 : 0.06));
    }
    const QRectF icono(cajaDelIcono().center().x() - kIconoDeDestino / 2.0 + 0.5,
                       cajaDelIcono().center().y() - kIconoDeDestino / 2.0 + 0.5, kIconoDeDestino, kIconoDeDestino);
    pintarIconoDeEscritorio(p, icono_, icono, elegido ? c.acento : c.textoSecundario, elegido);
    if (!etiquetaVisible_) return;
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(elegido ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(elegido ? c.texto : c.textoSecundario);
    // The label starts a little after the icon box, clear of the unread badge over the icon.
    const int inicio = inicioDeEtiqueta();
    const QRect texto(inicio, 0, std::max(0, width() - inicio - 12), height());
    p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, texto.width()));
}

// ---- Entry ----

EntradaDelRiel::EntradaDelRiel(const QString& etiqueta, std::optional<IconoDeEscritorio> icono, QWidget* parent)
    : QAbstractButton(parent), icono_(icono) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setEtiqueta(etiqueta);
}

void EntradaDelRiel::setEtiqueta(const QString& etiqueta) {
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setToolTip(etiquetaVisible_ ? QString() : etiqueta);
    update();
}

void EntradaDelRiel::setIcono(IconoDeEscritorio icono) {
    icono_ = icono;
    update();
}

void EntradaDelRiel::setEtiquetaVisible(bool visible) {
    etiquetaVisible_ = visible;
    setToolTip(visible ? QString() : text());
    centrarVista();
    update();
}

QPointF EntradaDelRiel::centroDelIcono() const {
    return QPointF(etiquetaVisible_ ? kCajaDeEntrada / 2.0 : width() / 2.0, height() / 2.0);
}

QSize EntradaDelRiel::sizeHint() const { return QSize(kCajaDeEntrada, kAlto); }

void EntradaDelRiel::centrarVista() {
    const QPointF centro = centroDelIcono();
    for (QWidget* hijo : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        hijo->move(int(std::round(centro.x() - hijo->width() / 2.0)),
                   int(std::round(centro.y() - hijo->height() / 2.0)));
}

void EntradaDelRiel::resizeEvent(QResizeEvent*) { centrarVista(); }

void EntradaDelRiel::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QPainterPath fondo;
        fondo.addRoundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), kRadioDelDestino, kRadioDelDestino);
        p.fillPath(fondo, conOpacidad(c.texto, isDown() ? 0.10 : 0.06));
    }
    const QPointF centro = centroDelIcono();
    if (icono_) {
        const QRectF caja(centro.x() - kIconoDeEntrada / 2.0, centro.y() - kIconoDeEntrada / 2.0, kIconoDeEntrada,
                          kIconoDeEntrada);
        pintarIconoDeEscritorio(p, *icono_, caja, c.textoSecundario);
    }
    if (!etiquetaVisible_) return;
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(c.textoSecundario);
    // Lined up with the sections' labels above.
    const int inicio = kCajaDeEntrada + 4;
    const QRect texto(inicio, 0, std::max(0, width() - inicio - 12), height());
    p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, texto.width()));
}

// ---- Rail ----

DesktopWorkspaceNavigation::DesktopWorkspaceNavigation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktop-navigation"));
    columna_ = new ColumnaDelRiel(this);
    columna_->setObjectName(QStringLiteral("desktop-navigation-column"));
    new FranjaDelSemaforo(columna_);
    destinos_[0] = _destination(0, QStringLiteral("Chats"), IconoDeEscritorio::chats);
    destinos_[1] = _destination(1, QStringLiteral("Mi tablero"), IconoDeEscritorio::tablero);
    destinos_[2] = _destination(2, QStringLiteral("Estado"), IconoDeEscritorio::equipo);
    insignia_ = new InsigniaDeNoLeidos(QString(), columna_);
    insignia_->setObjectName(QStringLiteral("insignia-no-leidos"));
    insignia_->setAttribute(Qt::WA_TransparentForMouseEvents);
    alternar_ = _action(QStringLiteral("Expandir barra"), IconoDeEscritorio::expandir);
    alternar_->setObjectName(QStringLiteral("desktop-navigation-toggle"));
    connect(alternar_, &QAbstractButton::clicked, this, &DesktopWorkspaceNavigation::_toggle);
    ajustes_ = _action(QStringLiteral("Configuración"), IconoDeEscritorio::configuracion);
    ajustes_->setObjectName(QStringLiteral("desktop-navigation-settings"));
    connect(ajustes_, &QAbstractButton::clicked, this, &DesktopWorkspaceNavigation::ajustesPedidos);
    perfil_ = _action(QString(), std::nullopt);
    perfil_->setObjectName(QStringLiteral("desktop-navigation-profile"));
    connect(perfil_, &QAbstractButton::clicked, this, &DesktopWorkspaceNavigation::perfilPedido);
    DatosDeAvatar datos;
    datos.radius = kRadioDelAvatar;
    avatar_ = UserAvatar::fromName(QString(), datos, perfil_);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    avatar_->resize(avatar_->sizeHint());

    divisor_ = new DivisorRedimensionable(QStringLiteral("Ancho de la barra de navegación"), this);
    divisor_->setObjectName(QStringLiteral("desktop-navigation-resizer"));
    connect(divisor_, &DivisorRedimensionable::arrastrado, this, [this](double d) { _resize(ancho_ + d); });
    connect(divisor_, &DivisorRedimensionable::soltado, this, &DesktopWorkspaceNavigation::_alSoltar);
    connect(divisor_, &DivisorRedimensionable::dobleClic, this, &DesktopWorkspaceNavigation::_toggle);
    aplicar();
}

DestinoDelRiel* DesktopWorkspaceNavigation::_destination(int index, const QString& etiqueta, IconoDeEscritorio icono) {
    static const char* const kClaves[] = {"desktop-navigation-chats", "desktop-navigation-board",
                                          "desktop-navigation-team"};
    auto* destino = new DestinoDelRiel(etiqueta, icono, columna_);
    destino->setObjectName(QString::fromLatin1(kClaves[index]));
    connect(destino, &QAbstractButton::clicked, this, [this, index] {
        // The screen decides; until it answers, the rail keeps showing its section.
        destinos_[index]->setChecked(index == seccion_);
        Q_EMIT seccionElegida(index);
    });
    return destino;
}

EntradaDelRiel* DesktopWorkspaceNavigation::_action(const QString& etiqueta, std::optional<IconoDeEscritorio> icono) {
    return new EntradaDelRiel(etiqueta, icono, columna_);
}

bool DesktopWorkspaceNavigation::muestraEtiquetas() const { return rielMuestraEtiquetas(ancho_); }

void DesktopWorkspaceNavigation::setAncho(double ancho) {
    ancho_ = anchoDelRielAjustado(ancho);
    aplicar();
}

void DesktopWorkspaceNavigation::setSeccion(int seccion) {
    seccion_ = seccion;
    aplicar();
}

void DesktopWorkspaceNavigation::setNoLeidos(int cantidad) {
    insignia_->setCantidad(cantidad);
    colocarInsignia();
}

void DesktopWorkspaceNavigation::setTieneEquipos(bool tiene) {
    destinos_[2]->setEtiqueta(tiene ? QStringLiteral("Equipo") : QStringLiteral("Estado"));
}

void DesktopWorkspaceNavigation::setUsuario(const Usuario& usuario) {
    usuario_ = usuario;
    perfil_->setEtiqueta(usuario.nombre);
    DatosDeAvatar datos;
    datos.imageUrl = usuario.avatarUrl;
    datos.inicial = UserAvatar::inicialDe(usuario.nombre);
    datos.radius = kRadioDelAvatar;
    datos.statusColor = usuario.disponibilidad;
    avatar_->setDatos(datos);
    avatar_->resize(avatar_->sizeHint());
    perfil_->centrarVista();
    aplicar();
}

void DesktopWorkspaceNavigation::_resize(double ancho) { Q_EMIT anchoCambiado(anchoDelRielAjustado(ancho)); }

void DesktopWorkspaceNavigation::_toggle() {
    _resize(anchoDelRielAlAlternar(ancho_));
    Q_EMIT anchoConfirmado();
}

void DesktopWorkspaceNavigation::_alSoltar(double velocidad) {
    if (std::abs(velocidad) >= kVelocidadDeLanzamientoDelRiel) _resize(anchoDelRielAlSoltar(ancho_, velocidad));
    Q_EMIT anchoConfirmado();
}

void DesktopWorkspaceNavigation::resizeEvent(QResizeEvent*) { aplicar(); }

void DesktopWorkspaceNavigation::aplicar() {
    const bool etiquetas = muestraEtiquetas();
    const int ancho = int(ancho_);
    const int alto = height();
    columna_->setGeometry(0, 0, ancho, alto);
    divisor_->setGeometry(ancho, 0, DivisorRedimensionable::kAncho, alto);
    divisor_->setValor(ancho_);
    // Sections from the top, below the 12 px strip; 4 px above and below each.
    const int margen = int(margenLateralDeDestino(ancho_));
    int y = FranjaDelSemaforo::kAlto;
    for (int i = 0; i < 3; ++i) {
        DestinoDelRiel* d = destinos_[i];
        d->setChecked(i == seccion_);
        d->setEtiquetaVisible(etiquetas);
        d->setGeometry(margen, y + 4, etiquetas ? ancho - 2 * margen : kAlto, kAlto);
        y += kAlto + 8;
    }
    insignia_->setColorDelAnillo(seccion_ == 0 ? fondoElegido(TolvanColorsX::colors(this))
                                               : TolvanColorsX::colors(this).superficie);
    colocarInsignia();
    // Entries from the bottom, above a 12 px space.
    alternar_->setEtiqueta(etiquetas ? QStringLiteral("Contraer barra") : QStringLiteral("Expandir barra"));
    alternar_->setIcono(etiquetas ? IconoDeEscritorio::contraer : IconoDeEscritorio::expandir);
    int abajo = alto - 12;
    for (EntradaDelRiel* e : {perfil_, ajustes_, alternar_}) {
        e->setEtiquetaVisible(etiquetas);
        abajo -= kAlto;
        e->setGeometry(0, abajo, ancho, kAlto);
    }
}

void DesktopWorkspaceNavigation::colocarInsignia() {
    // The badge's icon box sits 8 px below its top, on the chats icon.
    const QRect destino = destinos_[0]->geometry();
    const QPoint icono = destino.topLeft() + QPoint((kAlto - kIconoDeDestino) / 2, (kAlto - kIconoDeDestino) / 2);
    insignia_->setGeometry(icono.x(), icono.y() - 8, kAlto, 34);
    insignia_->raise();
    // "99+" reaches past the icon box: the label moves right of it.
    const QRectF cuenta = insignia_->cajaDeLaCuenta();
    destinos_[0]->dejarLibreHasta(cuenta.isEmpty() ? 0
                                                   : insignia_->x() - destino.x() + int(std::ceil(cuenta.right())) + 1);
}

}  // namespace tolvan
