/*
 * Turns ad data from the mediation service into analytics events. Revenue data goes through
 * ProcessAndSendRevenueData, which sends the eCPM threshold events first, then the revenue event
 * for Adjust and the one for Firebase, each behind its own config switch. Load results and errors
 * take separate paths that read no config. Without analytics nothing is sent, and without a logger
 * the log lines are dropped.
 */
#include "modules_ads/AdRevenueReporting.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "modules_ads/AdvaloConfig.hpp"
#include "modules_framework/ModuleLogger.hpp"

namespace modules {

namespace {
std::string Num(double v) {
    char buf[64];
    // to_chars writes no terminating zero, so the text's length comes from r.ptr. The shortest
    // form of a double fits easily in 64 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Lower(std::string s) {
    // Changes ASCII letters only and doesn't depend on the locale, so event names come out the
    // same on every device.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
}  // namespace

void AdRevenueReporting::Debug(const std::string& line) const {
    if (_logger) _logger->Info(line);
}
void AdRevenueReporting::Warn(const std::string& line) const {
    if (_logger) _logger->Warning(line);
}

AnalyticsParameters AdRevenueReporting::RevenueParameters(const AdData& d) {
    // The eCPM goes out as whole-number text with the fraction cut off, not rounded: 12.9 becomes
    // "12".
    const double ecpm = std::trunc(d.Ecpm);
    return {{FirebaseParameter::Currency, std::string("USD")},
            {FirebaseParameter::Value, d.Revenue},
            {"ecpm", std::to_string(static_cast<long long>(ecpm))},
            {"ecpm_cumulative", d.Revenue}};
}

void AdRevenueReporting::ProcessAndSendRevenueData(const AdData& d) const {
    // SendEcpmEvents and its helpers read _config without a check of their own, so this return has
    // to come first.
    if (!_config) return;
    SendEcpmEvents(d);
    if (!_config->sendAdRevenueEventsToAdjust) {
        Debug("Sending ad revenue events to Adjust is disabled.");
    } else {
        if (_analytics) _analytics->SendAdRevenue(d.Revenue, d.Source, d.Id, d.Tag, d.MediationSource, "USD");
        Debug("Sent ad revenue event to Adjust: " + Num(d.Revenue) + "; " + d.Source + "; " + d.Id + "; " + d.Tag + "; " +
              d.MediationSource);
    }
    if (!_config->sendAdRevenueEventsToFirebase) {
        Debug("Sending ad revenue events to Firebase is disabled.");
        return;
    }
    // Takes the same values as the Adjust call, except that the ad's format stands where Adjust
    // gets its tag.
    if (_analytics) _analytics->SendAdImpression(d.Revenue, d.Source, d.Id, d.Format, d.MediationSource, "USD", {});
    Debug("Sent ad revenue event to Firebase: " + Num(d.Revenue) + "; " + d.Source + "; " + d.Id + "; " + d.Format + "; " +
          d.MediationSource);
}

void AdRevenueReporting::SendEcpmEvents(const AdData& d) const {
    const double dollars = d.EcpmInDollar();
    Debug("Revenue in dollars: " + Num(dollars));
    // The limit itself is already too high: with a maximum of 2500, a value of exactly 2500 sends
    // no threshold event. Only the eCPM events stop here; the caller still goes on to the revenue
    // events.
    if (dollars >= _config->maxEcpmThreshold) {
        Warn("ecpmInDollar (" + Num(dollars) + ") is higher than maxEcpmThreshold (" + std::to_string(_config->maxEcpmThreshold) +
             "). Not sending this event.");
        return;
    }
    // Sorts a copy, so the shared config keeps its own order.
    std::vector<int> thresholds = _config->ecpmEventThresholds;
    if (thresholds.empty()) return;
    // Highest first, so that the break below leaves only the highest threshold reached. With 100,
    // 500 and 1000 and a value of 700, cumulative mode sends the events for 500 and 100, otherwise
    // just the one for 500. A value equal to a threshold counts as reached.
    std::sort(thresholds.begin(), thresholds.end(), std::greater<int>());
    for (int threshold : thresholds) {
        const bool below = dollars < threshold;
        Debug("ecpmInDollar: " + Num(dollars) + " < ecpmEventThreshold: " + std::to_string(threshold) + " = " +
              (below ? "True" : "False"));
        if (below) {
            Debug("skipping this threshold...");
            continue;
        }
        // The threshold is part of the event's name, as in "ecpmGreaterThan500"; the amount sent
        // with it is the ad's own revenue.
        const std::string name = "ecpmGreaterThan" + std::to_string(threshold);
        SendEcpmToAdjust(name, d);
        SendEcpmToFirebase(name, d);
        if (!_config->cumulativeEcpmEvents) break;
    }
}

void AdRevenueReporting::SendEcpmToAdjust(const std::string& name, const AdData& d) const {
    if (!_config->sendEcpmEventsToAdjust) {
        Debug("Sending ECPM events to Adjust is disabled.");
        return;
    }
    if (_analytics) _analytics->SendECPMEvent(name, d.Revenue, "USD");
    Debug("Sent ECPM Event to Adjust: " + name + "; " + Num(d.Revenue));
}

void AdRevenueReporting::SendEcpmToFirebase(const std::string& name, const AdData& d) const {
    if (!_config->sendEcpmEventsToFirebase) {
        Debug("Sending ECPM events to Firebase is disabled.");
        return;
    }
    if (_analytics) _analytics->SendCustom(name, RevenueParameters(d));
    Debug("Sent ECPM Event to Firebase: " + name + "; " + Num(d.Revenue) + " USD; ecpm = " +
          std::to_string(static_cast<long long>(std::trunc(d.Ecpm))));
}

void AdRevenueReporting::SendAdData(const AdData& d) const {
    Debug("Sending ad data events to Firebase...");
    if (!_analytics) return;
    // The lower-cased format makes a separate event for each ad format, so a format of "Banner"
    // gives "banner_loaded".
    _analytics->SendCustom(Lower(d.Format) + "_loaded", {{FirebaseParameter::AdPlatform, d.MediationSource},
                                                         {FirebaseParameter::AdSource, d.Source},
                                                         {FirebaseParameter::AdUnitName, d.Id},
                                                         {FirebaseParameter::AdFormat, d.Tag},
                                                         {"ad_loading_duration", d.LoadingDuration()}});
}

void AdRevenueReporting::SendAdErrorData(const AdData& d, const AdErrorData& e) const {
    if (!_analytics) return;
    // Errors of all formats share one event name, so the format travels in "ad_type" and the
    // failed step in "ad_error_type".
    _analytics->SendCustom("ad_error_data", {{FirebaseParameter::AdPlatform, d.MediationSource},
                                             {FirebaseParameter::AdSource, d.Source},
                                             {FirebaseParameter::AdUnitName, d.Id},
                                             {FirebaseParameter::AdFormat, d.Tag},
                                             {"ad_type", d.Format},
                                             {"ad_error_type", std::string(ToString(e.OpType))},
                                             {"ad_error_reason", e.Reason}});
}

}  // namespace modules
