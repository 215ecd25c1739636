/*
 * Lays out a row of photo squares followed by an add option, and turns clicks on them into
 * signals. The constructor does the building: an entry of the list becomes a square with its own
 * remove button, the add option closes the row, and filaDeOpciones arranges the pieces. The list
 * given is never changed here. A removal is reported as an index and an addition as a bare
 * request, so the owner has to update its own data and build a new strip to show the result.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/fotos_de_hito.h"
#include "core/ui/controles/placa_redondeada.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/net/api_config.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// A photo's square: the picture cut to a rounded square, with a remove button in its corner.
class CuadroDeFoto : public QWidget {
public:
    CuadroDeFoto(const FotoDeHito& foto, QWidget* parent) : QWidget(parent) {
        setFixedSize(FotosDeHito::kLado, FotosDeHito::kLado);
        setAccessibleName(foto.name);
        imagen_ = new ImagenDeRed(this);
        imagen_->setGeometry(rect());
        imagen_->setAttribute(Qt::WA_TransparentForMouseEvents);
        PedidoDeImagen pedido;
        pedido.almacen = &MediaCache::imagenes();
        // The picture is requested at 144 by 144 for a square of 72, which leaves two image pixels
        // per logical pixel on a dense screen.
        pedido.ancho = FotosDeHito::kLado * 2;
        pedido.alto = FotosDeHito::kLado * 2;
        // The key joins the name with a hash of the content, so two pictures that share a name but
        // differ in content normally get different keys.
        if (foto.bytes && !foto.bytes->isEmpty()) {
            pedido.bytes = foto.bytes;
            pedido.clave = QStringLiteral("hito:") + foto.name + QString::number(qHash(*foto.bytes));
        }
        pedido.url = ApiConfig::mediaUrl(foto.mediaUrl).value_or(QString());
        // With neither bytes nor a URL nothing is requested, and the placeholder drawn by
        // paintEvent stays in view.
        if (pedido.bytes || !pedido.url.isEmpty()) imagen_->mostrar(pedido);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The placeholder under the picture, and the picture's rounded cut.
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        pintarPlacaRedondeada(p, rect(), c.divisor, c.superficieAlta, 10);
        iconoDeHito(IconoDeHito::foto, c.textoSecundario, 24)
            .paint(&p, QRect(width() / 2 - 12, height() / 2 - 12, 24, 24));
    }
    void resizeEvent(QResizeEvent*) override {
        QPainterPath forma;
        forma.addRoundedRect(QRectF(rect()), 10, 10);
        // The mask clips the child widget itself, because what the parent paints cannot round the
        // corners of a child on top of it.
        imagen_->setMask(QRegion(forma.toFillPolygon().toPolygon()));
    }

private:
    ImagenDeRed* imagen_;
};

}  // namespace

FotosDeHito::FotosDeHito(const std::vector<FotoDeHito>& fotos, bool compacta, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("hito-fotos"));
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    std::vector<QWidget*> piezas;
    for (size_t i = 0; i < fotos.size(); ++i) {
        auto* cuadro = new CuadroDeFoto(fotos[i], nullptr);
        cuadro->setObjectName(QStringLiteral("hito-foto-") + QString::number(i));
        auto* quitar = new QToolButton(cuadro);
        quitar->setObjectName(QStringLiteral("hito-foto-quitar-") + QString::number(i));
        quitar->setAccessibleName(QStringLiteral("Quitar foto"));
        quitar->setToolTip(QStringLiteral("Quitar foto"));
        quitar->setProperty("estilo", QStringLiteral("flotante"));
        quitar->setIcon(iconoDeHito(IconoDeHito::cerrar, c.sobreAcento, 16));
        quitar->setIconSize(QSize(16, 16));
        quitar->setCursor(Qt::PointingHandCursor);
        quitar->setFixedSize(28, 28);
        quitar->move(kLado - 30, 2);
        // The index is captured by value when the strip is built, so it is right only while the
        // owner's list keeps the same order. The local button hides the signal's name in the
        // constructor, hence the explicit this.
        connect(quitar, &QToolButton::clicked, this, [this, i] { Q_EMIT this->quitar(static_cast<int>(i)); });
        piezas.push_back(cuadro);
    }
    auto* agregar = new OpcionDeHito(IconoDeHito::foto, QStringLiteral("Agregar foto"), false, compacta);
    agregar->setObjectName(QStringLiteral("hito-foto-agregar"));
    connect(agregar, &QAbstractButton::clicked, this, &FotosDeHito::agregarPedido);
    piezas.push_back(agregar);
    auto* fila = filaDeOpciones(piezas, compacta, this);
    auto* d = new QVBoxLayout(this);
    d->setContentsMargins(0, 0, 0, 0);
    d->addWidget(fila);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

}  // namespace tolvan
