// Attaching in the open chat of the main screen signed in to tolvan-devserver: a file chosen
// through the attach button, its menu's "Documento" and the system's open dialog, and a
// picture pasted with Control+V into the composer and sent from the photo composer with the
// composer's text as its caption. Each reaches the server with its bytes, shows in the feed
// under the server's id and is kept in the SQLite cache.

#include "core/ui/deferred/partes_diferidas.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/composer/campo_de_mensaje.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"
#include "support/pantalla_con_servidor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class AdjuntosYPegado : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        PantallaConServidorDePrueba::SetUp();
        pantallaEnChat(QStringLiteral("3"));  // the direct chat with Contacto H.
    }
    // The newest message of the chat on the server whose type is `tipo`, when it came after
    // the ones the chat had at the start.
    Json nuevoDelTipo(const char* tipo) {
        Json ultimo = Json::object();
        for (const Json& m : mensajesDelServidor(QStringLiteral("3")))
            if (m.value("type", "") == tipo && !antes_.contains(QString::fromStdString(m.value("id", "")))) ultimo = m;
        return ultimo;
    }
    void recordarLosDeAntes() {
        for (const Json& m : mensajesDelServidor(QStringLiteral("3")))
            antes_ << QString::fromStdString(m.value("id", ""));
    }
    // The bytes the server serves for a media address.
    QByteArray bajar(const std::string& url) {
        const QString u = QString::fromStdString(url);
        const auto r = server.get(u.startsWith(QLatin1String("http")) ? QUrl(u).path() : u, session.token);
        EXPECT_EQ(r.status, 200) << url;
        return r.body;
    }
    static QFileDialog* dialogoDeArchivos() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }

    QStringList antes_;
};

TEST_F(AdjuntosYPegado, UnDocumentoElegidoYUnaImagenPegadaLleganAlServidor) {
    recordarLosDeAntes();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath(QStringLiteral("presupuesto.csv"));
    const QByteArray contenido = QByteArray("rubro;monto\nmateriales;1200\nmano de obra;800\n").repeated(40);
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }

    // The attach button opens its menu; "Documento" opens the system's dialog.
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("compositor.adjuntar"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("adjuntar-documento"))));
    QFileDialog* dialogo = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialogo = dialogoDeArchivos()) != nullptr; }, 3000));
    auto* nombre = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nombre, nullptr);
    escribir(nombre, ruta);
    QTest::keyClick(nombre, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialogoDeArchivos() == nullptr; }, 3000));

    Json archivo;
    ASSERT_TRUE(waitUntil([&] { return !(archivo = nuevoDelTipo("file")).empty(); }, 10000));
    EXPECT_EQ(archivo.value("text", ""), "presupuesto.csv");
    EXPECT_EQ(archivo.value("size", ""), "1.8 KB");
    EXPECT_EQ(bajar(archivo.value("mediaUrl", "")), contenido);
    const QString idArchivo = QString::fromStdString(archivo.value("id", ""));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(idArchivo) != nullptr; }, 10000));
    EXPECT_EQ(enElFeed(idArchivo)->type, MessageType::file);
    EXPECT_EQ(enElFeed(idArchivo)->size, std::optional<QString>(QStringLiteral("1.8 KB")));
    ASSERT_TRUE(waitUntil([&] { return enLaCache(QStringLiteral("3"), idArchivo).has_value(); }, 10000));
    EXPECT_EQ(enLaCache(QStringLiteral("3"), idArchivo)->value("mediaUrl", ""), archivo.value("mediaUrl", ""));

    // A picture on the clipboard and a caption in the composer: Control+V opens the photo
    // composer with that caption, and its Enter sends it.
    QImage imagen(64, 40, QImage::Format_RGB32);
    imagen.fill(QColor(0x30, 0x80, 0xC0));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(imagen.save(&b, "PNG"));
    auto* datos = new QMimeData;
    datos->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(datos);
    compositor()->enfocar();
    escribir(campo(), QStringLiteral("El plano nuevo"));
    QTest::keyClick(campo(), Qt::Key_V, Qt::ControlModifier);
    auto* pie = esperarVisible<QPlainTextEdit>(QStringLiteral("enviar-imagen-pie"), 10000);
    ASSERT_NE(pie, nullptr);
    EXPECT_EQ(pie->toPlainText(), QStringLiteral("El plano nuevo"));
    // Nothing of the picture went into the field as text.
    EXPECT_EQ(compositor()->texto(), QStringLiteral("El plano nuevo"));
    QTest::keyClick(pie, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("enviar-imagen-pie")) == nullptr; }, 5000));
    EXPECT_EQ(compositor()->texto(), QString());

    Json foto;
    ASSERT_TRUE(waitUntil([&] { return !(foto = nuevoDelTipo("image")).empty(); }, 10000));
    EXPECT_EQ(foto.value("text", ""), "El plano nuevo");
    const QImage subida = QImage::fromData(bajar(foto.value("mediaUrl", "")));
    ASSERT_FALSE(subida.isNull());
    EXPECT_EQ(subida.size(), QSize(64, 40));
    EXPECT_EQ(subida.pixelColor(10, 10), QColor(0x30, 0x80, 0xC0));
    const QString idFoto = QString::fromStdString(foto.value("id", ""));
    ASSERT_TRUE(waitUntil([&] { return enElFeed(idFoto) != nullptr; }, 10000));
    EXPECT_EQ(enElFeed(idFoto)->type, MessageType::image);
    EXPECT_EQ(enElFeed(idFoto)->pieDeFoto(), std::optional<QString>(QStringLiteral("El plano nuevo")));
    ASSERT_TRUE(waitUntil([&] { return enLaCache(QStringLiteral("3"), idFoto).has_value(); }, 10000));
    const Json guardada = *enLaCache(QStringLiteral("3"), idFoto);
    EXPECT_EQ(guardada.value("mediaUrl", ""), foto.value("mediaUrl", ""));
    // The picture's bytes stay in memory only.
    EXPECT_FALSE(guardada.contains("bytes"));
}

}  // namespace
}  // namespace tolvan::test
