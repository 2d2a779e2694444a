/*
 * Registers three GET routes that check the shape of a report and store nothing themselves.
 * AddReport ties each path to its list of names, and HasNames compares that list with the query of
 * every request.
 */
#include "devserver/AnalyticsEndpoints.h"

#include <algorithm>
#include <string>
#include <vector>

#include "devserver/Server.h"

namespace devserver {
namespace {

// The analytics wire format: every report sends all of its names, in this
// order, empty values as "name=". r11 is sent twice in an action report.
const std::vector<std::string> ACTION_REPORT_NAMES = {
    "a0",  "a1",  "a2",   "a3",   "a4",   "a6",   "a7",   "a8",   "a9",   "a10",  "a11", "a12",
    "a13", "a23", "a27",  "a62",  "a63",  "a64",  "a65",  "a66",  "a67",  "a68",  "r1",  "r2",
    "r3",  "r4",  "r5",   "r6",   "r7",   "r8",   "r9",   "r10",  "r11",  "r11",  "r12", "r13",
    "r14", "r15", "r16",  "r17",  "r18",  "r19",  "r20",  "r21",  "r24",  "r25",  "r26", "r27",
    "r28", "r29", "r35",  "r53",  "r100", "r101", "r102", "r103", "r104", "s1"};

// The order is part of the format and is not sorted: r3 comes before r2 here, but after it in the
// action report.
const std::vector<std::string> BUSSINESS_REPORT_NAMES = {
    "a1",  "a2",  "a3", "a4",  "a27", "r1",  "r3", "r2", "r17",  "r10",  "r11",  "r4", "r13", "r7",
    "r12", "r15", "r16", "r6", "r9",  "r8",  "r18", "r19", "r20", "r5", "r100", "r101", "r102", "s1"};

const std::vector<std::string> ERROR_REPORT_NAMES = {"a4",  "a5",  "r3",  "r4",  "r5",  "r7",  "r10",
                                                     "r11", "r12", "r13", "r15", "r16", "r20", "s1"};

bool HasNames(const RecordedRequest& request, const std::vector<std::string>& names) {
    // The four-iterator form of equal compares the lengths too, so a missing, extra or swapped
    // name fails. Values are not looked at.
    return std::equal(request.query.begin(), request.query.end(), names.begin(), names.end(),
                      [](const auto& pair, const std::string& name) { return pair.first == name; });
}

void AddReport(Server& server, const std::string& path, const std::vector<std::string>& names) {
    // The list is captured by reference, which works because the lists are namespace constants
    // that outlive the handlers; a temporary vector would dangle.
    server.Handle("GET", path, [&names](const RecordedRequest& request) {
        return HasNames(request, names) ? Reply::Json({{"code", Reply::SUCCESS_CODE}}) : Reply::Status(400);
    });
}

}  // namespace

void AddAnalyticsEndpoints(Server& server) {
    AddReport(server, "/action/talmorith", ACTION_REPORT_NAMES);
    AddReport(server, "/action/bussiness", BUSSINESS_REPORT_NAMES);
    AddReport(server, "/action/tovuerror", ERROR_REPORT_NAMES);
}

}  // namespace devserver
