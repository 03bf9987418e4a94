#include "engine_math/Math.hpp"

namespace engine {

namespace {

// Wraps degrees into [0, 360); rounding can land exactly on 360, which reads as 0.
float Wrap360(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 360.0f) w = 0.0f;
    return w;
}

template <typename V>
V SmoothDampVector(V current, V target, V& velocity, float smoothTime, float deltaTime,
                   float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    V change = current - target;
    const V originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float sq = glm::dot(change, change);
    if (sq > maxChange * maxChange) change = change / std::sqrt(sq) * maxChange;
    target = current - change;

    const V temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    V output = target + (change + temp) * exp;

    // Passing the target means we arrived: stop there.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = V(0.0f);
    }
    return output;
}

} // namespace

float Math::SmoothDamp(float current, float target, float& velocity, float smoothTime,
                       float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Passing the target means we arrived: stop there. Velocity is set to zero
    // directly, which also keeps a zero deltaTime from producing NaN.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

Vec3 Math::SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    return SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec2 Math::SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    return SmoothDampVector(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float Math::SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float Math::Angle(Vec3 from, Vec3 to) {
    // atan2 of |cross| and dot stays accurate for tiny and near-180 angles,
    // where acos of the dot product loses most of its digits.
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Rad2Deg;
}

Quat Math::Euler(Vec3 degrees) {
    const Vec3 h = degrees * (Deg2Rad * 0.5f);
    const Quat qx(std::cos(h.x), std::sin(h.x), 0.0f, 0.0f);
    const Quat qy(std::cos(h.y), 0.0f, std::sin(h.y), 0.0f);
    const Quat qz(std::cos(h.z), 0.0f, 0.0f, std::sin(h.z));
    return qy * qx * qz;
}

Vec3 Math::EulerAngles(Quat q) {
    q = Normalize(q);
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    // Rows of the rotation matrix R = Ry * Rx * Rz that we need.
    const double r02 = 2.0 * (x * z + w * y);
    const double r22 = 1.0 - 2.0 * (x * x + y * y);
    const double r10 = 2.0 * (x * y + w * z);
    const double r11 = 1.0 - 2.0 * (x * x + z * z);
    const double r12 = 2.0 * (y * z - w * x);  // -sin(pitch)
    const double r00 = 1.0 - 2.0 * (y * y + z * z);
    const double r20 = 2.0 * (x * z - w * y);

    const double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
    const double pitch = std::atan2(-r12, cosPitch);
    double yaw;
    double roll;
    if (cosPitch > 1e-4) {
        yaw = std::atan2(r02, r22);
        roll = std::atan2(r10, r11);
    } else {
        // Looking straight up or down: yaw and roll turn about the same axis.
        // Keep it all in yaw.
        yaw = std::atan2(-r20, r00);
        roll = 0.0;
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return Vec3(Wrap360(static_cast<float>(pitch * toDeg)), Wrap360(static_cast<float>(yaw * toDeg)),
                Wrap360(static_cast<float>(roll * toDeg)));
}

Quat Math::AngleAxis(float degrees, Vec3 axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Identity();
    const float half = degrees * Deg2Rad * 0.5f;
    const Vec3 v = axis * (std::sin(half) / len);
    return Quat(std::cos(half), v.x, v.y, v.z);
}

Quat Math::FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 f = Normalize(from);
    const Vec3 t = Normalize(to);
    if (f == Vec3(0.0f) || t == Vec3(0.0f)) return Identity();
    const float d = glm::dot(f, t);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any perpendicular axis,
        // preferring up so a level vector turns in the horizontal plane.
        Vec3 axis = glm::cross(Axis::Up, f);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Axis::Right, f);
        return AngleAxis(180.0f, axis);
    }
    const Vec3 c = glm::cross(f, t);
    return Normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat Math::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = Normalize(forward);
    if (f == Vec3(0.0f)) return Identity();
    Vec3 r = glm::cross(up, f);
    const float rl = glm::length(r);
    if (rl < 1e-6f) return FromToRotation(Axis::Forward, f);
    r /= rl;
    const Vec3 u = glm::cross(f, r);
    return Normalize(glm::quat_cast(Mat3(r, u, f)));
}

float Math::Angle(Quat a, Quat b) {
    // Angle of the relative rotation a^-1 * b, taken the short way.
    const Quat d = glm::conjugate(a) * b;
    const float s = glm::length(Vec3(d.x, d.y, d.z));
    return 2.0f * std::atan2(s, std::fabs(d.w)) * Rad2Deg;
}

Quat Math::Normalize(Quat q) {
    const float len = glm::length(q);
    if (len < 1e-12f) return Identity();
    return q / len;
}

Quat Math::SlerpUnclamped(Quat a, Quat b, float t) {
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 0.9995f) {
        // Nearly equal: linear blend avoids dividing by a tiny sine.
        return Normalize(a + (b - a) * t);
    }
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalize(a * wa + b * wb);
}

Quat Math::LerpUnclamped(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    return Normalize(a + (b - a) * t);
}

Quat Math::RotateTowards(Quat from, Quat to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

} // namespace engine
