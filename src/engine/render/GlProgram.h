#pragma once
// A linked GLSL program with cached uniform locations. Needs a current GL context for its whole life.

#include <string>
#include <string_view>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace th {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure returns false and `error` holds the driver's log with the stage.
    bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    void Use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }

    GLint Location(const char* uniform);
    void Set(const char* uniform, int v) { glUniform1i(Location(uniform), v); }
    void Set(const char* uniform, float v) { glUniform1f(Location(uniform), v); }
    void Set(const char* uniform, const glm::vec2& v) { glUniform2fv(Location(uniform), 1, &v.x); }
    void Set(const char* uniform, const glm::vec3& v) { glUniform3fv(Location(uniform), 1, &v.x); }
    void Set(const char* uniform, const glm::vec4& v) { glUniform4fv(Location(uniform), 1, &v.x); }
    void Set(const char* uniform, const glm::mat4& m) {
        glUniformMatrix4fv(Location(uniform), 1, GL_FALSE, &m[0][0]);
    }
    void SetArray(const char* uniform, const glm::vec4* v, int count) {
        glUniform4fv(Location(uniform), count, &v[0].x);
    }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace th
