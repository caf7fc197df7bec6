#pragma once

#include <QString>

// Sites with a private certificate authority: SNAPDREDGE_CA_CERTIFICATES
// names its PEM file. Why that file cannot be used (missing, unreadable,
// holding no certificate), or empty when it can or none is named: a start
// must refuse rather than go on without it, when every request to those
// sites would then fail for a reason the user cannot see.
QString trustedCertificatesProblem();
