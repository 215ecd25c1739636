// The faces painted in poll and event bubbles: the person's picture when the image source
// holds it, else the initial while the picture is asked for, once at a time and not again
// after it could not be had.

#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include "core/net/api_config.h"
#include "core/ui/controles/fuente_de_imagenes.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

class FuenteFalsa : public FuenteDeImagenes {
public:
    QImage enMemoria(const QString& url, int) const override { return memoria.value(url); }
    QCoro::Task<QImage> imagen(QString url, int) override {
        pedidas << url;
        // The source keeps what it fetched.
        if (!aTraer.isNull()) memoria.insert(url, aTraer);
        co_return aTraer;
    }
    QCoro::Task<QByteArray> bytes(QString) override { co_return QByteArray(); }

    QHash<QString, QImage> memoria;
    QImage aTraer;
    QStringList pedidas;
};

class Caras : public ::testing::Test {
protected:
    void SetUp() override {
        ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:9"));
        FuenteDeImagenes::setGlobal(&fuente);
        rojo.fill(Qt::red);
    }
    void TearDown() override {
        FuenteDeImagenes::setGlobal(nullptr);
        ApiConfig::setApiBaseForTesting(QString());
    }
    // Paints a 40 px face on white; the colour at its centre.
    QColor centro(const std::optional<QString>& avatar) {
        QImage lienzo(48, 48, QImage::Format_ARGB32);
        lienzo.fill(Qt::white);
        QPainter p(&lienzo);
        pintarCara(p, QPointF(4, 4), 40, QStringLiteral("Ana"), avatar, Qt::white, 1.5, QFont());
        p.end();
        return lienzo.pixelColor(24, 24);
    }

    FuenteFalsa fuente;
    QImage rojo{64, 64, QImage::Format_ARGB32};
};

TEST_F(Caras, LaFotoEnMemoriaSePintaYLaQueFaltaSePideUnaVez) {
    const QString ruta = QStringLiteral("/uploads/ana.png");
    const QString url = *ApiConfig::mediaUrl(ruta);
    QSignalSpy llegadas(&PedidosDeCaras::instancia(), &PedidosDeCaras::llegada);

    // Not held: the initial, and the picture is asked for.
    fuente.aTraer = rojo;
    EXPECT_NE(centro(ruta), QColor(Qt::red));
    EXPECT_EQ(fuente.pedidas, QStringList{url});
    ASSERT_EQ(llegadas.count(), 1);
    EXPECT_EQ(llegadas.at(0).at(0).toString(), url);
    // Now held: the picture, and nothing more is asked.
    EXPECT_EQ(centro(ruta), QColor(Qt::red));
    EXPECT_EQ(fuente.pedidas.size(), 1);
}

TEST_F(Caras, SinFotoONoConseguidaQuedaLaInicial) {
    // No address: nothing to ask for.
    EXPECT_NE(centro(std::nullopt), QColor(Qt::red));
    EXPECT_NE(centro(QString()), QColor(Qt::red));
    EXPECT_TRUE(fuente.pedidas.isEmpty());
    // A picture that cannot be had is asked for once in the run, not on every paint.
    const QString ruta = QStringLiteral("/uploads/rota.png");
    centro(ruta);
    centro(ruta);
    centro(ruta);
    EXPECT_EQ(fuente.pedidas.size(), 1);
    // Without an image source the initial is painted and nothing is asked.
    FuenteDeImagenes::setGlobal(nullptr);
    EXPECT_NE(centro(QStringLiteral("/uploads/otra.png")), QColor(Qt::red));
    EXPECT_EQ(fuente.pedidas.size(), 1);
}

}  // namespace
}  // namespace tolvan
