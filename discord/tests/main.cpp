// The tests run the client and a fake Discord on one Qt event loop.
#include <QCoreApplication>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
