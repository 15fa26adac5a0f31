"""The files of the tree that the checks in scripts/ read."""
import os
import subprocess


def tree_files(root, skipped=('build', 'Testing')):
    """The files git tracks under root (every file, outside a git tree), as
    paths relative to root, but those under a build folder or a skipped one."""
    try:
        out = subprocess.run(['git', 'ls-files', '-z'], cwd=root, capture_output=True, check=True).stdout
        files = [f for f in out.decode(errors='replace').split('\0') if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith('.')]
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(f for f in files if f.split('/')[0] not in skipped and not f.startswith('build'))
