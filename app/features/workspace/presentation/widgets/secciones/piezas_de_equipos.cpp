#include "features/workspace/presentation/widgets/secciones/piezas_de_equipos.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include "core/net/api_config.h"
#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

QPushButton* botonDeEquipos(const QString& texto, NombreDeIcono nombre, bool lleno, const QString& clave,
                            QWidget* parent) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    auto* b = new QPushButton(icono(nombre, lleno ? RanuraDeColor::sobreAcento : RanuraDeColor::acento, parent), texto,
                              parent);
    b->setObjectName(clave);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        lleno ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 0 "
                               "16px; font-weight: 600; } QPushButton:disabled { background: %3; color: %4; }"
                               " QPushButton:focus { border: 2px solid %5; }")
                    .arg(c.acento.name(), c.sobreAcento.name(), c.superficieAlta.name(), c.textoSecundario.name(),
                         c.texto.name())
              : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: "
                               "12px; padding: 0 16px; font-weight: 600; } QPushButton:focus { border: 2px solid %1; }")
                    .arg(c.acento.name(), c.divisor.name()));
    return b;
}

CuadradoDeEquipo::CuadradoDeEquipo(const QString& color, int lado, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedSize(lado, lado);
}

void CuadradoDeEquipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    pintarCuadradoDeEquipo(p, QRectF(rect()), colorDeEquipo(TolvanColorsX::colors(this), color_));
}

PlacaDeEquipos::PlacaDeEquipos(Forma forma, QWidget* parent) : QAbstractButton(parent), forma_(forma) {
    setAttribute(Qt::WA_NoSystemBackground);
    if (forma_.tocable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PlacaDeEquipos::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    QColor fondo = forma_.elevada ? c.superficieAlta : c.superficie;
    if (forma_.tocable && (underMouse() || hasFocus()) && !forma_.elevada) fondo = c.superficieAlta;
    const QColor borde = !forma_.conBorde ? fondo : (forma_.destacada || hasFocus() ? c.acento : c.divisor);
    pintarPlacaRedondeada(p, rect(), borde, fondo, forma_.radio);
    if (forma_.destacada) {
        // Two pixels of accent for the chosen card.
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), forma_.radio - 1, forma_.radio - 1);
    }
}

AnilloDeAvatar anilloDeEquipos(double radio) {
    if (radio > 14) return {2.5, 2.5};
    return {2, 1.5};
}

UserAvatar* _avatarConAro(const AvailabilityPerson& persona, const AvailabilityOption& estado, double radio,
                          QWidget* parent) {
    UserAvatar* avatar = avatarConAnillo(persona, estado, radio, anilloDeEquipos(radio), parent);
    avatar->setToolTip(persona.name + QStringLiteral(" · ") + estado.name);
    return avatar;
}

_Pastilla::_Pastilla(const QString& texto, bool destacada, QWidget* parent) : QLabel(texto, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    QColor fondo = destacada ? c.acento : c.superficieAlta;
    if (destacada) fondo.setAlphaF(0.14f);
    setStyleSheet(QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); color: %5; border-radius: 9px;"
                                 " padding: 1px 8px; font-size: 10px; font-weight: 700; }")
                      .arg(fondo.red())
                      .arg(fondo.green())
                      .arg(fondo.blue())
                      .arg(fondo.alpha())
                      .arg((destacada ? c.acento : c.textoSecundario).name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

_Seccion::_Seccion(const QString& titulo, std::optional<int> cantidad, bool conMargen, QWidget* parent)
    : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(conMargen ? 20 : 0, 20, conMargen ? 20 : 0, 8);
    h->setSpacing(8);
    auto* t = etiquetaDeSeccion(titulo, 15, QFont::Bold, c.texto, this);
    t->setObjectName(QStringLiteral("equipo-seccion-titulo"));
    h->addWidget(t);
    if (cantidad)
        h->addWidget(etiquetaDeSeccion(QString::number(*cantidad), 14, QFont::Normal, c.textoSecundario, this));
    h->addStretch(1);
}

_SinEquipos::_SinEquipos(bool esAdmin, QWidget* parent) : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(esAdmin ? QStringLiteral("equipo-sin-equipos-admin") : QStringLiteral("equipo-sin-equipos"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(16, 16, 16, 8);
    auto* placa = new PlacaDeEquipos({}, this);
    fuera->addWidget(placa);
    auto* v = new QVBoxLayout(placa);
    v->setContentsMargins(18, 16, 18, 16);
    v->setSpacing(8);
    auto* titulo = etiquetaDeSeccion(
        esAdmin ? QStringLiteral("Armá los equipos de tu organización") : QStringLiteral("Todavía no hay equipos"), 16,
        QFont::Bold, c.texto, placa);
    titulo->setWordWrap(true);
    v->addWidget(titulo);
    auto* texto =
        etiquetaDeSeccion(esAdmin ? QStringLiteral("Cada equipo nace con su grupo de chat y su tablero. Podés empezar "
                                                   "con uno y sumar el resto después.")
                                  : QStringLiteral("Cuando un admin cree los equipos de tu organización, los vas a "
                                                   "ver acá con su grupo y sus tareas. Mientras tanto, abajo ves a "
                                                   "las personas como siempre."),
                          14, QFont::Normal, c.textoSecundario, placa);
    texto->setWordWrap(true);
    v->addWidget(texto);
    if (!esAdmin) return;
    auto* panel = new QPushButton(icono("open_in_new", RanuraDeColor::sobreAcento, placa),
                                  QStringLiteral("Crear equipos en el panel"), placa);
    panel->setObjectName(QStringLiteral("equipo-abrir-panel"));
    panel->setMinimumHeight(44);
    panel->setCursor(Qt::PointingHandCursor);
    panel->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                        " padding: 0 16px; font-weight: 600; }"
                                        " QPushButton:focus { border: 2px solid %3; }")
                             .arg(c.acento.name(), c.sobreAcento.name(), c.texto.name()));
    connect(panel, &QPushButton::clicked, this, &_SinEquipos::alAbrirPanel);
    v->addWidget(panel, 0, Qt::AlignLeft);
    auto* nota = etiquetaDeSeccion(QStringLiteral("Abre el panel admin. Este aviso solo lo ven los admins."), 12,
                                   QFont::Normal, c.textoSecundario, placa);
    nota->setWordWrap(true);
    v->addWidget(nota);
}

_SinEquipoPropio::_SinEquipoPropio(QWidget* parent) : QWidget(parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-sin-equipo-propio"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(16, 8, 16, 0);
    PlacaDeEquipos::Forma forma;
    forma.elevada = true;
    forma.conBorde = false;
    auto* placa = new PlacaDeEquipos(forma, this);
    fuera->addWidget(placa);
    auto* v = new QVBoxLayout(placa);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(4);
    v->addWidget(etiquetaDeSeccion(QStringLiteral("Todavía no estás en un equipo"), 14, QFont::Bold, c.texto, placa));
    auto* texto =
        etiquetaDeSeccion(QStringLiteral("Un admin te suma desde el panel. Mientras tanto podés ver los equipos y a su "
                                         "gente."),
                          13, QFont::Normal, c.textoSecundario, placa);
    texto->setWordWrap(true);
    v->addWidget(texto);
}

_MiEstado::_MiEstado(const AvailabilityPerson& yo, const AvailabilityOption& estado, QWidget* parent)
    : PlacaDeEquipos({.conBorde = false, .tocable = true}, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-mi-estado"));
    setAccessibleName(QStringLiteral("Mi estado: ") + estado.name + QStringLiteral(". Cambiar"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 10, 16, 10);
    h->setSpacing(12);
    h->addWidget(_avatarConAro(yo, estado, 18, this));
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(etiquetaDeSeccion(QStringLiteral("Mi estado"), 15, QFont::Bold, c.texto, this));
    v->addWidget(etiquetaDeSeccion(estado.name, 13, QFont::Normal, c.textoSecundario, this));
    h->addLayout(v, 1);
    h->addWidget(etiquetaDeSeccion(QStringLiteral("Cambiar"), 14, QFont::DemiBold, c.acento, this));
    for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

_MiEstado* _MiEstado::de(const MobileWorkspaceController& controller, QWidget* parent) {
    const std::optional<AvailabilityPerson> yo = controller.me();
    if (!yo) return nullptr;
    return new _MiEstado(*yo, controller.shown(*yo), parent);
}

_TarjetaEquipo::_TarjetaEquipo(const Equipo& equipo, const MobileWorkspaceController& controller, bool seleccionada,
                               QWidget* parent)
    : PlacaDeEquipos({.elevada = seleccionada, .destacada = seleccionada, .tocable = true}, parent) {
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    setObjectName(QStringLiteral("equipo-tarjeta-") + equipo.id);
    const std::vector<_Integrante> gente = _personasDe(controller.people(), equipo);
    const std::optional<AvailabilityPerson> yo = controller.me();
    const QString informacion = informacionDeTarjeta(equipo, yo ? std::optional(yo->userId) : std::nullopt);
    const QString conteo = conteoDeTarjeta(equipo, gente);
    QStringList rotulo{equipo.nombre, conteo};
    if (!informacion.isEmpty()) rotulo << informacion;
    setAccessibleName(rotulo.join(QStringLiteral(", ")));

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(8);
    auto* primera = new QHBoxLayout;
    primera->setSpacing(8);
    primera->addWidget(new CuadradoDeEquipo(equipo.color, 12, this));
    auto* nombre = etiquetaDeSeccion(equipo.nombre, 15, QFont::Bold, c.texto, this);
    nombre->setObjectName(QStringLiteral("equipo-tarjeta-nombre"));
    nombre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    primera->addWidget(nombre, 1);
    if (equipo.soyMiembro) primera->addWidget(new _Pastilla(QStringLiteral("TU EQUIPO"), true, this));
    if (equipo.reservado && equipo.soyMiembro)
        primera->addWidget(new _Pastilla(QStringLiteral("RESERVADO"), false, this));
    v->addLayout(primera);

    auto* segunda = new QHBoxLayout;
    segunda->setSpacing(4);
    int mostrados = 0;
    for (const _Integrante& i : gente) {
        if (mostrados >= kAvataresDeTarjeta) break;
        ++mostrados;
        if (i.persona) segunda->addWidget(_avatarConAro(*i.persona, controller.shown(*i.persona), 12, this));
    }
    if (const QString mas = masDeTarjeta(gente); !mas.isEmpty())
        segunda->addWidget(etiquetaDeSeccion(mas, 12, QFont::DemiBold, c.textoSecundario, this));
    auto* cuenta = etiquetaDeSeccion(conteo, 13, QFont::Normal, c.textoSecundario, this);
    cuenta->setObjectName(QStringLiteral("equipo-tarjeta-conteo"));
    segunda->addSpacing(4);
    segunda->addWidget(cuenta, 1);
    v->addLayout(segunda);
    if (!informacion.isEmpty()) {
        auto* linea = etiquetaDeSeccion(informacion, 13, QFont::Normal, c.textoSecundario, this);
        linea->setObjectName(QStringLiteral("equipo-tarjeta-informacion"));
        v->addWidget(linea);
    }
    for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tolvan
