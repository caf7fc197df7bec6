/*
 * Decides what happens to one link by applying tests in a fixed order. Non-web addresses go first.
 * Pictures are then checked for kind, duplicates and address text; pages for duplicates and site.
 * The lookups short-circuit, so later ones are skipped once one answers yes. Length is judged
 * last: an address too long to queue is still admitted, as a Count result.
 */
#include "crawl/linkadmission.h"

#include "html/urlinfo.h"
#include "settings/settings.h"

AdmissionRules AdmissionRules::from(const Settings &settings, const QString &siteRoot)
{
    AdmissionRules rules;
    rules.jpg = settings.jpg;
    rules.gif = settings.gif;
    rules.png = settings.png;
    rules.urlInclude = settings.urlIncludeText;
    rules.allUrls = settings.urllink;
    rules.siteRoot = siteRoot;
    return rules;
}

bool AdmissionRules::takesKind(int addressClass) const
{
    switch (addressClass) {
    case ClassGif:
        return gif;
    case ClassJpeg:
        return jpg;
    case ClassPng:
        return png;
    default:
        // WebP, AVIF and ClassPicture are taken whatever the settings; non-picture classes are
        // not.
        return isPictureClass(addressClass);
    }
}

Admission admitLink(const urlinfo &link, const AdmissionRules &rules, AdmissionLookups &lookups, Refusal *why)
{
    Refusal unused;
    // unused lets every branch set the refusal without testing for null.
    Refusal &refusal = why ? *why : unused;
    refusal = Refusal::None;
    const QString &address = link.address;
    // Only what can be fetched: mailto:, javascript:, ftp: and the like never are.
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        refusal = Refusal::NotWeb;
        return Admission::Ignore;
    }
    // For example, a 2047-character address fits and a 2048-character one does not.
    const bool fits = address.size() < QueuedAddressLimit;
    if (isPictureClass(link.addressClass)) {
        if (!rules.takesKind(link.addressClass)) {
            refusal = Refusal::Type;
            return Admission::Ignore;
        }
        if (lookups.isSavedPicture(address) || lookups.isRunning(address) || lookups.isQueued(address)) {
            refusal = Refusal::Duplicate;
            return Admission::Ignore;
        }
        const QString &include = rules.urlInclude;
        // A text holding "+" is not tested. The match is case-sensitive, unlike the scheme test
        // above.
        if (!include.isEmpty() && !include.contains(u'+') && !address.contains(include, Qt::CaseSensitive)) {
            refusal = Refusal::AddressText;
            return Admission::Ignore;
        }
        return fits ? Admission::QueuePicture : Admission::CountPicture;
    }
    if (lookups.isVisitedPage(address) || lookups.isRunning(address) || lookups.isQueued(address)) {
        refusal = Refusal::Duplicate;
        return Admission::Ignore;
    }
    // A plain prefix test on the whole address, case-sensitive, against siteRoot.
    if (!rules.allUrls && !address.startsWith(rules.siteRoot)) {
        refusal = Refusal::OutsideSite;
        return Admission::Ignore;
    }
    return fits ? Admission::QueuePage : Admission::CountPage;
}
