# The wheel holds an extension that CMake built (quorvandelite/_engine*.so):
# a distribution with extension modules, so that the wheel is tagged for
# this Python and platform rather than as pure Python.
from setuptools import setup
from setuptools.dist import Distribution


class BinaryDistribution(Distribution):
    def has_ext_modules(self) -> bool:
        return True


setup(distclass=BinaryDistribution)
