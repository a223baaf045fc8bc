#pragma once

#include <QJsonObject>
#include <QString>

class DemoService;

// Update offers of the demo service, switched on demand: optional or forced, with the
// installer's right digest, a wrong one or none, over https or http. The installer is a small
// script served by the file service that only records in the demo folder that it ran.
namespace DemoUpdateOffers {

constexpr const char *kInstallerPath = "/update/tavrin-demo-installer.run";
constexpr const char *kRunRecord = "installer-ran.log";
constexpr const char *kOfferPath = "/demo/update/offer";

// Serves the installer and adds the offer path (guarded by the control token) to the API.
// Non-empty offer words ("forced", "optional,wrong-digest", "forced,no-digest,http", "none")
// set the first offer; false with *error for words that name no offer.
bool install(DemoService &service, const QString &folder, const QString &words, QString *error);

// The "upgrade" item for an offer: {"kind": "optional"|"forced"|"none", "digest":
// "good"|"wrong"|"none", "scheme": "https"|"http", "version": text}. Empty with *error on a
// value it does not know.
QJsonObject offerFor(DemoService &service, const QJsonObject &request, QString *error);
QJsonObject parseOfferWords(const QString &words, QString *error);

} // namespace DemoUpdateOffers
