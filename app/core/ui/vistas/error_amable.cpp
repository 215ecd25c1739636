#include "core/ui/vistas/error_amable.h"

#include "core/log.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <exception>

namespace tolvan {

namespace {

bool& instalado() {
    static bool valor = false;
    return valor;
}

constexpr int kMargen = 12;
constexpr int kIcono = 18;
constexpr int kHueco = 8;

}  // namespace

ErrorAmable::ErrorAmable(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("error-amable"));
    setAccessibleName(QString::fromUtf8(kTexto));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Built outside the program's own direction, it reads left to right.
    if (!parent) setLayoutDirection(Qt::LeftToRight);
}

void ErrorAmable::paintEvent(QPaintEvent*) {
    const TolvanColors colores = TolvanColorsX::colors(this);
    QPainter pintor(this);
    pintor.fillRect(rect(), colores.superficie);
    pintor.setRenderHint(QPainter::Antialiasing);

    QFont fuente = font();
    fuente.setPixelSize(13);
    const QFontMetrics medidas(fuente);
    const QRect area = rect().adjusted(kMargen, kMargen, -kMargen, -kMargen);
    const int anchoDeTexto =
        std::max(0, std::min(area.width() - kIcono - kHueco, medidas.horizontalAdvance(QString::fromUtf8(kTexto))));
    // At most two lines, the second cut with an ellipsis.
    const QString texto = QString::fromUtf8(kTexto);
    QStringList lineas;
    QTextLayout disposicion(texto, fuente);
    disposicion.beginLayout();
    for (QTextLine linea = disposicion.createLine(); linea.isValid(); linea = disposicion.createLine()) {
        linea.setLineWidth(anchoDeTexto);
        if (lineas.size() == 1) {
            lineas << medidas.elidedText(texto.mid(linea.textStart()), Qt::ElideRight, anchoDeTexto);
            break;
        }
        lineas << texto.mid(linea.textStart(), linea.textLength()).trimmed();
    }
    disposicion.endLayout();
    const int altoDeTexto = static_cast<int>(lineas.size()) * medidas.height();
    const int anchoTotal = kIcono + kHueco + anchoDeTexto;
    const int alto = std::max(kIcono, altoDeTexto);
    const QRect fila(area.center().x() - anchoTotal / 2, area.center().y() - alto / 2, anchoTotal, alto);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icono(rtl ? fila.right() - kIcono + 1 : fila.left(), fila.center().y() - kIcono / 2, kIcono, kIcono);
    const QRect textoRect(rtl ? fila.left() : icono.right() + 1 + kHueco, fila.top() + (alto - altoDeTexto) / 2,
                          anchoDeTexto, altoDeTexto);

    // The rounded error-outline icon: a ring with an exclamation mark.
    pintor.setPen(QPen(colores.textoSecundario, 1.6));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawEllipse(QRectF(icono).adjusted(1.5, 1.5, -1.5, -1.5));
    const QPointF centro = QRectF(icono).center();
    pintor.setPen(QPen(colores.textoSecundario, 1.8, Qt::SolidLine, Qt::RoundCap));
    pintor.drawLine(QPointF(centro.x(), centro.y() - 4), QPointF(centro.x(), centro.y() + 1));
    pintor.drawPoint(QPointF(centro.x(), centro.y() + 4));

    pintor.setFont(fuente);
    pintor.setPen(colores.textoSecundario);
    for (int i = 0; i < lineas.size(); ++i)
        pintor.drawText(QRect(textoRect.left(), textoRect.top() + i * medidas.height(), anchoDeTexto, medidas.height()),
                        (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, lineas.at(i));
}

void instalarErrorAmable() { instalado() = true; }

QWidget* construirVista(const std::function<QWidget*(QWidget*)>& constructor, QWidget* parent) {
    if (!instalado()) return constructor ? constructor(parent) : nullptr;
    try {
        return constructor ? constructor(parent) : nullptr;
    } catch (const std::exception& e) {
        logLine("ui", std::string("Una vista falló al construirse: ") + e.what());
    } catch (...) {
        logLine("ui", "Una vista falló al construirse.");
    }
    return new ErrorAmable(parent);
}

}  // namespace tolvan
